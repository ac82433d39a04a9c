// JsonSourceText: a JSON document's own text, and a changed tree written back as splices of it.
//
// [SECTION] Index
// - Nodes and parsing: the byte ranges of every value, scalars read by the tree reader itself
// - Comparing: what the text reads as against a tree
// - Rendering: splices of containers, the alignment of array elements
// - Formatting: the text of values written anew

#include <Halix/System/JsonSourceText.h>

#include <Halix/System/JSON.h>

#include "JSONWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace Halix {

// [SECTION] Nodes and parsing

struct JsonSourceText::Node
{
    JSONValueKind kind = JSONValueKind::Null;
    // The value's bytes.
    std::size_t begin = 0;
    std::size_t end = 0;
    // A member's quoted key; keyBegin == keyEnd for array elements and the root.
    std::size_t keyBegin = 0;
    std::size_t keyEnd = 0;
    std::wstring key;
    // A member whose key comes again later in its object: the reader keeps the later one.
    bool shadowed = false;
    // A scalar as the tree reader reads it.
    std::unique_ptr<JSONValue> scalar;
    // Indexes of members or elements in `nodes`, in text order.
    std::vector<std::size_t> children;

    std::size_t itemBegin() const { return keyBegin != keyEnd ? keyBegin : begin; }
};

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The tree reader nests at most this deep.
constexpr int maxDepth = 512;

const JSONValue& orNull(const JSONValue* value)
{
    static const JSONValue null;
    return value != nullptr ? *value : null;
}

JSONValueKind kindOf(const JSONValue& value)
{
    if (value.IsString()) {
        return JSONValueKind::String;
    }
    if (value.IsBool()) {
        return JSONValueKind::Bool;
    }
    if (value.IsNumber()) {
        return JSONValueKind::Number;
    }
    if (value.IsArray()) {
        return JSONValueKind::Array;
    }
    return value.IsObject() ? JSONValueKind::Object : JSONValueKind::Null;
}

std::string quote(const std::wstring& text);

// How many values the text holds if it is JSON: one, and one more after each comma and in each
// array or object that is not empty. Counted before any place is kept, so that a text of too
// many never has its list made.
std::size_t countValues(const std::string& text)
{
    std::size_t values = 1;
    bool inString = false;
    bool opened = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (isBlank(c)) {
            continue;
        }
        if (opened && c != ']' && c != '}') {
            ++values;
        }
        opened = c == '[' || c == '{';
        values += c == ',' ? 1 : 0;
        inString = c == '"';
    }
    return values;
}

} // namespace

class JsonSourceText::Parser
{
public:
    Parser(const std::string& text, std::vector<Node>& nodes)
        : text(text)
        , nodes(nodes)
    {}

    bool parse()
    {
        skipBlank();
        if (!value(0)) {
            return false;
        }
        skipBlank();
        return at == text.size();
    }

private:
    void skipBlank()
    {
        while (at < text.size() && isBlank(text[at])) {
            ++at;
        }
    }

    // Moves past a string's closing quotation mark; the reader checks its content later.
    bool skipString()
    {
        ++at;
        while (at < text.size() && text[at] != '"') {
            at += text[at] == '\\' ? 2 : 1;
        }
        if (at >= text.size()) {
            return false;
        }
        ++at;
        return true;
    }

    static std::unique_ptr<JSONValue> read(const std::string& slice)
    {
        return std::unique_ptr<JSONValue>(JSON::Parse(slice.c_str()));
    }

    bool value(int depth)
    {
        if (at >= text.size() || depth > maxDepth) {
            return false;
        }
        const std::size_t index = nodes.size();
        if (index >= maxValues) {
            return false;
        }
        nodes.emplace_back();
        nodes[index].begin = at;
        const char open = text[at];
        if (open == '{' || open == '[') {
            if (!container(index, depth)) {
                return false;
            }
        } else {
            if (open == '"') {
                if (!skipString()) {
                    return false;
                }
            } else {
                while (at < text.size() && !isBlank(text[at]) && text[at] != ',' && text[at] != ']' &&
                       text[at] != '}') {
                    ++at;
                }
            }
            std::unique_ptr<JSONValue> scalar = read(text.substr(nodes[index].begin, at - nodes[index].begin));
            if (scalar == nullptr || scalar->IsArray() || scalar->IsObject()) {
                return false;
            }
            nodes[index].kind = kindOf(*scalar);
            nodes[index].scalar = std::move(scalar);
        }
        nodes[index].end = at;
        return true;
    }

    bool container(std::size_t index, int depth)
    {
        const bool object = text[at] == '{';
        const char close = object ? '}' : ']';
        nodes[index].kind = object ? JSONValueKind::Object : JSONValueKind::Array;
        ++at;
        skipBlank();
        if (at < text.size() && text[at] == close) {
            ++at;
            return true;
        }
        for (;;) {
            std::size_t keyBegin = 0;
            std::size_t keyEnd = 0;
            std::unique_ptr<JSONValue> key;
            if (object) {
                keyBegin = at;
                if (at >= text.size() || text[at] != '"' || !skipString()) {
                    return false;
                }
                keyEnd = at;
                key = read(text.substr(keyBegin, keyEnd - keyBegin));
                if (key == nullptr || !key->IsString()) {
                    return false;
                }
                skipBlank();
                if (at >= text.size() || text[at] != ':') {
                    return false;
                }
                ++at;
                skipBlank();
            }
            const std::size_t child = nodes.size();
            if (!value(depth + 1)) {
                return false;
            }
            nodes[child].keyBegin = keyBegin;
            nodes[child].keyEnd = keyEnd;
            if (object) {
                nodes[child].key = key->AsString();
            }
            nodes[index].children.push_back(child);
            skipBlank();
            if (at < text.size() && text[at] == ',') {
                ++at;
                skipBlank();
            } else if (at < text.size() && text[at] == close) {
                ++at;
                if (object) {
                    markShadowed(nodes[index].children);
                }
                return true;
            } else {
                return false;
            }
        }
    }

    // Of the members that share a key, all but the last in the text (sorted, so that an object of
    // many members takes no time per pair of them).
    void markShadowed(const std::vector<std::size_t>& members)
    {
        std::vector<std::size_t> byKey(members);
        std::stable_sort(byKey.begin(), byKey.end(),
                         [this](std::size_t a, std::size_t b) { return nodes[a].key < nodes[b].key; });
        for (std::size_t i = 0; i + 1 < byKey.size(); ++i) {
            nodes[byKey[i]].shadowed = nodes[byKey[i]].key == nodes[byKey[i + 1]].key;
        }
    }

    const std::string& text;
    std::vector<Node>& nodes;
    std::size_t at = 0;
};

JsonSourceText::JsonSourceText() = default;
JsonSourceText::~JsonSourceText() = default;
JsonSourceText::JsonSourceText(JsonSourceText&&) noexcept = default;
JsonSourceText& JsonSourceText::operator=(JsonSourceText&&) noexcept = default;

bool JsonSourceText::assign(const std::string& source)
{
    clear();
    // The reader stops at a NUL byte; so does the source. The text is copied only once it is
    // taken.
    const std::size_t nul = source.find('\0');
    const std::string trimmed = nul == std::string::npos ? std::string() : source.substr(0, nul);
    const std::string& read = nul == std::string::npos ? source : trimmed;
    if (countValues(read) > maxValues || !Parser(read, nodes).parse()) {
        clear();
        return false;
    }
    text = read;
    newline = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    unit = "  ";
    for (std::size_t line = text.find('\n'); line != std::string::npos; line = text.find('\n', line + 1)) {
        std::size_t end = line + 1;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
            ++end;
        }
        if (end > line + 1 && end < text.size() && !isBlank(text[end])) {
            unit = text.substr(line + 1, end - line - 1);
            break;
        }
    }
    return true;
}

void JsonSourceText::clear()
{
    // Given back, not kept for later: a text refused at maxValues leaves no large list behind.
    text = std::string();
    nodes = std::vector<Node>();
}

bool JsonSourceText::isEmpty() const
{
    return nodes.empty();
}

const std::string& JsonSourceText::getText() const
{
    return text;
}

// [SECTION] Comparing and rendering

class JsonSourceText::Renderer
{
public:
    explicit Renderer(const JsonSourceText& source, const std::vector<const JsonSourceText*>* earlier = nullptr)
        : s(source)
        , earlier(earlier)
    {}

    // Same kind and content; numbers the same double, -0 apart from 0.
    bool same(std::size_t index, const JSONValue& value) const
    {
        const Node& node = s.nodes[index];
        if (node.kind != kindOf(value)) {
            return false;
        }
        switch (node.kind) {
        case JSONValueKind::Null:
            return true;
        case JSONValueKind::Bool:
            return node.scalar->AsBool() == value.AsBool();
        case JSONValueKind::Number: {
            const double a = node.scalar->AsNumber();
            const double b = value.AsNumber();
            return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
        }
        case JSONValueKind::String:
            return node.scalar->AsString() == value.AsString();
        case JSONValueKind::Array: {
            const JSONArray& items = value.AsArray();
            if (items.size() != node.children.size()) {
                return false;
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!same(node.children[i], orNull(items[i]))) {
                    return false;
                }
            }
            return true;
        }
        case JSONValueKind::Object: {
            const JSONObject& members = value.AsObject();
            std::size_t count = 0;
            for (std::size_t child : node.children) {
                const Node& member = s.nodes[child];
                if (member.shadowed) {
                    continue;
                }
                ++count;
                const auto found = members.find(member.key);
                if (found == members.end() || !same(child, orNull(found->second))) {
                    return false;
                }
            }
            return count == members.size();
        }
        }
        return false;
    }

    void render(std::size_t index, const JSONValue& value, std::string& out) const
    {
        const Node& node = s.nodes[index];
        if (same(index, value)) {
            out.append(s.text, node.begin, node.end - node.begin);
        } else if (appendEarlier(value, out)) {
        } else if (node.kind == kindOf(value) && node.kind == JSONValueKind::Object && !node.children.empty()) {
            object(index, value, out);
        } else if (node.kind == kindOf(value) && node.kind == JSONValueKind::Array && !node.children.empty()) {
            array(index, value, out);
        } else {
            out += format(value, lineIndent(node.begin), s.unit, s.newline);
        }
    }

private:
    // One member or element of the written container: a source item (rendered against `value`, or
    // kept as written when `value` is null) or a new one; `position` is an element's index in the
    // written array.
    struct Item
    {
        long source;
        const JSONValue* value;
        const std::wstring* key;
        std::size_t position = 0;
    };

    // One step from the root to the value being written: a member name, or an element's index.
    struct Step
    {
        const std::wstring* key;
        std::size_t index;
    };

    // The node at the path being written in `text`; false when it has none there.
    bool find(const JsonSourceText& text, std::size_t& found) const
    {
        found = 0;
        for (const Step& step : path) {
            const Node& node = text.nodes[found];
            if (node.kind != (step.key != nullptr ? JSONValueKind::Object : JSONValueKind::Array)) {
                return false;
            }
            bool there = false;
            if (step.key == nullptr) {
                there = step.index < node.children.size();
                found = there ? node.children[step.index] : found;
            } else {
                for (std::size_t child : node.children) {
                    if (!text.nodes[child].shadowed && text.nodes[child].key == *step.key) {
                        found = child;
                        there = true;
                    }
                }
            }
            if (!there) {
                return false;
            }
        }
        return true;
    }

    // Writes the text an earlier version of the document had for `value` at the path being
    // written, when one holds exactly that value there (the newest first): a value changed and
    // changed back, or an entry removed and put back, is written as its author wrote it.
    bool appendEarlier(const JSONValue& value, std::string& out) const
    {
        if (earlier == nullptr) {
            return false;
        }
        for (const JsonSourceText* text : *earlier) {
            std::size_t found = 0;
            if (text->isEmpty() || !find(*text, found) || !Renderer(*text).same(found, value)) {
                continue;
            }
            const Node& node = text->nodes[found];
            out.append(text->text, node.begin, node.end - node.begin);
            return true;
        }
        return false;
    }

    std::string lineIndent(std::size_t at) const
    {
        std::size_t begin = s.text.rfind('\n', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        std::size_t end = begin;
        while (end < at && (s.text[end] == ' ' || s.text[end] == '\t')) {
            ++end;
        }
        return s.text.substr(begin, end - begin);
    }

    // The text between source items i and i + 1.
    std::string between(const Node& container, std::size_t i) const
    {
        const std::size_t from = s.nodes[container.children[i]].end;
        const std::size_t to = s.nodes[container.children[i + 1]].itemBegin();
        return s.text.substr(from, to - from);
    }

    std::string separator(const Node& container, long before, long after) const
    {
        const long count = static_cast<long>(container.children.size());
        if (before >= 0 && after == before + 1) {
            return between(container, static_cast<std::size_t>(before));
        }
        if (after > 0) {
            return between(container, static_cast<std::size_t>(after - 1));
        }
        if (before >= 0 && before < count - 1) {
            return between(container, static_cast<std::size_t>(before));
        }
        if (count >= 2) {
            return between(container, static_cast<std::size_t>(count - 2));
        }
        const std::string lead = leadOf(container);
        return lead.find('\n') != std::string::npos ? "," + lead : ", ";
    }

    std::string leadOf(const Node& container) const
    {
        const std::size_t first = s.nodes[container.children.front()].itemBegin();
        return s.text.substr(container.begin + 1, first - container.begin - 1);
    }

    // The indentation a separator (or the lead) gives the item after it.
    std::string indentAfter(const std::string& gap, const Node& container) const
    {
        const std::size_t line = gap.rfind('\n');
        return line == std::string::npos ? lineIndent(container.begin) : gap.substr(line + 1);
    }

    void join(std::size_t index, const std::vector<Item>& items, std::string& out) const
    {
        const Node& container = s.nodes[index];
        if (items.empty()) {
            out += s.text[container.begin];
            out += s.text[container.end - 1];
            return;
        }
        std::string gap = leadOf(container);
        out += s.text[container.begin];
        long before = -1;
        bool first = true;
        for (const Item& item : items) {
            if (!first) {
                gap = separator(container, before, item.source);
            }
            first = false;
            out += gap;
            const Node& source =
                item.source >= 0 ? s.nodes[container.children[static_cast<std::size_t>(item.source)]] : container;
            path.push_back(container.kind == JSONValueKind::Object
                               ? Step{item.key != nullptr ? item.key : &source.key, 0}
                               : Step{nullptr, item.position});
            if (item.source >= 0) {
                const Node& node = s.nodes[container.children[static_cast<std::size_t>(item.source)]];
                if (item.value == nullptr) {
                    out.append(s.text, node.itemBegin(), node.end - node.itemBegin());
                } else {
                    out.append(s.text, node.itemBegin(), node.begin - node.itemBegin());
                    render(container.children[static_cast<std::size_t>(item.source)], *item.value, out);
                }
            } else {
                const std::string indent = indentAfter(gap, container);
                if (item.key != nullptr) {
                    out += quote(*item.key) + keySeparator(container);
                }
                const JSONValue& added = orNull(item.value);
                OneLineStyle style;
                if (appendEarlier(added, out)) {
                } else if (oneLineNeighbour(container, before >= 0 ? before : 0, added, style)) {
                    formatOnOneLine(added, style, out);
                } else {
                    out += format(added, indent, s.unit, s.newline);
                }
            }
            path.pop_back();
            before = item.source;
        }
        const std::size_t last = s.nodes[container.children.back()].end;
        out.append(s.text, last, container.end - last);
    }

    // How a container written on one line spaces its brackets, entries and keys; one for objects
    // and one for arrays, each as the first of its kind in the neighbour shows it.
    struct Spacing
    {
        std::string open;
        std::string close;
        std::string comma = ", ";
        std::string colon = ": ";
        bool seen = false;
    };
    struct OneLineStyle
    {
        Spacing object;
        Spacing array;
    };

    // A container added beside one written on a single line (the keys of a track, one to a line)
    // goes on one line too, spaced as that neighbour is.
    bool oneLineNeighbour(const Node& container, long neighbour, const JSONValue& added, OneLineStyle& style) const
    {
        if (container.children.empty()) {
            return false;
        }
        const std::size_t index = container.children[static_cast<std::size_t>(neighbour)];
        const Node& near = s.nodes[index];
        const JSONValueKind kind = kindOf(added);
        if (near.kind != kind || (kind != JSONValueKind::Object && kind != JSONValueKind::Array) ||
            s.text.find('\n', near.begin) < near.end) {
            return false;
        }
        readSpacing(index, style);
        return true;
    }

    void readSpacing(std::size_t index, OneLineStyle& style) const
    {
        const Node& node = s.nodes[index];
        if (node.kind != JSONValueKind::Object && node.kind != JSONValueKind::Array) {
            return;
        }
        Spacing& spacing = node.kind == JSONValueKind::Object ? style.object : style.array;
        if (!spacing.seen && !node.children.empty()) {
            spacing.seen = true;
            const Node& first = s.nodes[node.children.front()];
            const std::size_t lastEnd = s.nodes[node.children.back()].end;
            spacing.open = s.text.substr(node.begin + 1, first.itemBegin() - node.begin - 1);
            spacing.close = s.text.substr(lastEnd, node.end - 1 - lastEnd);
            if (node.children.size() >= 2) {
                spacing.comma = between(node, 0);
            }
            if (node.kind == JSONValueKind::Object) {
                spacing.colon = keySeparator(node);
            }
        }
        for (std::size_t child : node.children) {
            readSpacing(child, style);
        }
    }

    static void formatOnOneLine(const JSONValue& value, const OneLineStyle& style, std::string& out)
    {
        if (!value.IsArray() && !value.IsObject()) {
            out += format(value, "", "", "");
            return;
        }
        const bool isObject = value.IsObject();
        const Spacing& spacing = isObject ? style.object : style.array;
        const std::size_t size = isObject ? value.AsObject().size() : value.AsArray().size();
        out += isObject ? '{' : '[';
        if (size > 0) {
            out += spacing.open;
            bool first = true;
            if (isObject) {
                for (const auto& member : value.AsObject()) {
                    out += first ? "" : spacing.comma;
                    first = false;
                    out += quote(member.first) + spacing.colon;
                    formatOnOneLine(orNull(member.second), style, out);
                }
            } else {
                for (const JSONValue* element : value.AsArray()) {
                    out += first ? "" : spacing.comma;
                    first = false;
                    formatOnOneLine(orNull(element), style, out);
                }
            }
            out += spacing.close;
        }
        out += isObject ? '}' : ']';
    }

    std::string keySeparator(const Node& container) const
    {
        const Node& first = s.nodes[container.children.front()];
        return s.text.substr(first.keyEnd, first.begin - first.keyEnd);
    }

    void object(std::size_t index, const JSONValue& value, std::string& out) const
    {
        const Node& container = s.nodes[index];
        const JSONObject& members = value.AsObject();
        std::vector<Item> items;
        std::set<std::wstring> kept;
        for (std::size_t i = 0; i < container.children.size(); ++i) {
            const Node& member = s.nodes[container.children[i]];
            const auto found = members.find(member.key);
            // An earlier member of a name the object has more than once is kept as written while
            // the name stays; with the name gone, every member of it goes, or the reader would
            // find the earlier value again.
            if (member.shadowed) {
                if (found != members.end()) {
                    items.push_back({static_cast<long>(i), nullptr, nullptr});
                }
                continue;
            }
            if (found != members.end()) {
                items.push_back({static_cast<long>(i), &orNull(found->second), nullptr});
                kept.insert(member.key);
            }
        }
        for (const auto& member : members) {
            if (kept.count(member.first) == 0) {
                items.push_back({-1, member.second, &member.first});
            }
        }
        join(index, items, out);
    }

    // How far apart a source item and a value are, from 0 (the same) to 2 (different kinds; as
    // far as removing one and adding the other). Containers count their differing members or
    // elements; the square root favours pairing an entry with its edited self.
    double distance(std::size_t index, const JSONValue& value) const
    {
        if (same(index, value)) {
            return 0.0;
        }
        const Node& node = s.nodes[index];
        if (node.kind != kindOf(value)) {
            return 2.0;
        }
        double differing = 0.0;
        std::size_t total = 0;
        if (node.kind == JSONValueKind::Object) {
            const JSONObject& members = value.AsObject();
            std::set<std::wstring> seen;
            for (std::size_t child : node.children) {
                const Node& member = s.nodes[child];
                if (member.shadowed) {
                    continue;
                }
                seen.insert(member.key);
                const auto found = members.find(member.key);
                differing += found == members.end() ? 1.0 : part(child, orNull(found->second));
            }
            total = seen.size();
            for (const auto& member : members) {
                if (seen.count(member.first) == 0) {
                    ++differing;
                    ++total;
                }
            }
        } else if (node.kind == JSONValueKind::Array) {
            const JSONArray& items = value.AsArray();
            total = std::max(items.size(), node.children.size());
            for (std::size_t i = 0; i < total; ++i) {
                differing += i >= items.size() || i >= node.children.size() ? 1.0 : part(node.children[i], orNull(items[i]));
            }
        } else {
            return 1.0;
        }
        // Below 2 even with nothing in common: a container changed in place stays in place.
        return total == 0 ? 2.0 : 1.9 * std::sqrt(differing / static_cast<double>(total));
    }

    // How much a member or element counts as changed, from 0 to 1: a changed container counts by
    // how much of it changed, so that an entry whose one member was edited deep inside stays
    // nearer to its edited self than to another entry.
    double part(std::size_t index, const JSONValue& value) const
    {
        if (same(index, value)) {
            return 0.0;
        }
        const JSONValueKind kind = s.nodes[index].kind;
        if (kind != kindOf(value) || (kind != JSONValueKind::Object && kind != JSONValueKind::Array)) {
            return 1.0;
        }
        return std::min(1.0, distance(index, value) / 1.9);
    }

    // Elements are aligned by the least edit distance: equal ends stay paired, and in between an
    // element is paired with a changed one only where that is cheaper than removing it and adding
    // the other (an entry cut from the middle and pasted at the end is one removal and one
    // addition, not a rewrite of every entry between).
    void array(std::size_t index, const JSONValue& value, std::string& out) const
    {
        const Node& container = s.nodes[index];
        const JSONArray& elements = value.AsArray();
        const std::size_t n = container.children.size();
        const std::size_t m = elements.size();
        std::size_t head = 0;
        while (head < n && head < m && same(container.children[head], orNull(elements[head]))) {
            ++head;
        }
        std::size_t tail = 0;
        while (tail < n - head && tail < m - head &&
               same(container.children[n - 1 - tail], orNull(elements[m - 1 - tail]))) {
            ++tail;
        }
        const std::size_t a = n - head - tail;
        const std::size_t b = m - head - tail;
        std::vector<Item> middle;
        // Far too many to align: paired in order.
        constexpr std::size_t alignLimit = 250000;
        if (a * b > alignLimit) {
            for (std::size_t k = 0; k < std::max(a, b); ++k) {
                if (k < a && k < b) {
                    middle.push_back({static_cast<long>(head + k), &orNull(elements[head + k]), nullptr, head + k});
                } else if (k >= a) {
                    middle.push_back({-1, elements[head + k], nullptr, head + k});
                }
            }
        } else {
            std::vector<double> cost((a + 1) * (b + 1));
            std::vector<double> pair((a + 1) * (b + 1), 0.0);
            const auto at = [b](std::size_t i, std::size_t j) { return i * (b + 1) + j; };
            for (std::size_t i = 0; i <= a; ++i) {
                for (std::size_t j = 0; j <= b; ++j) {
                    if (i == 0 || j == 0) {
                        cost[at(i, j)] = static_cast<double>(i + j);
                        continue;
                    }
                    pair[at(i, j)] = distance(container.children[head + i - 1], orNull(elements[head + j - 1]));
                    cost[at(i, j)] = std::min(
                        {cost[at(i - 1, j)] + 1.0, cost[at(i, j - 1)] + 1.0, cost[at(i - 1, j - 1)] + pair[at(i, j)]});
                }
            }
            constexpr double tolerance = 1e-9;
            std::size_t i = a;
            std::size_t j = b;
            while (i > 0 || j > 0) {
                const double here = cost[at(i, j)];
                const bool removal = i > 0 && std::fabs(cost[at(i - 1, j)] + 1.0 - here) < tolerance;
                const bool addition = j > 0 && std::fabs(cost[at(i, j - 1)] + 1.0 - here) < tolerance;
                const bool pairing =
                    i > 0 && j > 0 && std::fabs(cost[at(i - 1, j - 1)] + pair[at(i, j)] - here) < tolerance;
                if (pairing && (pair[at(i, j)] == 0.0 || (!removal && !addition))) {
                    middle.push_back(
                        {static_cast<long>(head + i - 1), &orNull(elements[head + j - 1]), nullptr, head + j - 1});
                    --i;
                    --j;
                } else if (removal) {
                    --i;
                } else if (addition) {
                    middle.push_back({-1, elements[head + j - 1], nullptr, head + j - 1});
                    --j;
                } else {
                    middle.push_back(
                        {static_cast<long>(head + i - 1), &orNull(elements[head + j - 1]), nullptr, head + j - 1});
                    --i;
                    --j;
                }
            }
            std::reverse(middle.begin(), middle.end());
        }
        std::vector<Item> items;
        for (std::size_t k = 0; k < head; ++k) {
            items.push_back({static_cast<long>(k), &orNull(elements[k]), nullptr, k});
        }
        items.insert(items.end(), middle.begin(), middle.end());
        for (std::size_t k = 0; k < tail; ++k) {
            items.push_back({static_cast<long>(n - tail + k), &orNull(elements[m - tail + k]), nullptr, m - tail + k});
        }
        reuseRemoved(container, items);
        join(index, items, out);
    }

    // A new container element written as the nearest removed one with its changes spliced in, so
    // that an entry moved within its array keeps its text.
    void reuseRemoved(const Node& container, std::vector<Item>& items) const
    {
        std::vector<bool> used(container.children.size(), false);
        for (const Item& item : items) {
            if (item.source >= 0) {
                used[static_cast<std::size_t>(item.source)] = true;
            }
        }
        for (Item& item : items) {
            if (item.source >= 0 || isScalarValue(item.value)) {
                continue;
            }
            long best = -1;
            // At least half of it the same.
            double bestDistance = 1.9 * std::sqrt(0.5);
            for (std::size_t i = 0; i < container.children.size(); ++i) {
                if (used[i]) {
                    continue;
                }
                const double d = distance(container.children[i], *item.value);
                if (d < bestDistance) {
                    best = static_cast<long>(i);
                    bestDistance = d;
                }
            }
            if (best >= 0) {
                used[static_cast<std::size_t>(best)] = true;
                item.source = best;
            }
        }
    }

    static bool isScalarValue(const JSONValue* value)
    {
        return value == nullptr || !(value->IsArray() || value->IsObject());
    }

    const JsonSourceText& s;
    const std::vector<const JsonSourceText*>* earlier;
    mutable std::vector<Step> path;
};

bool JsonSourceText::matches(const JSONValue& tree) const
{
    return !isEmpty() && Renderer(*this).same(0, tree);
}

std::string JsonSourceText::render(const JSONValue& tree, const std::vector<const JsonSourceText*>& earlier) const
{
    std::string out;
    out.reserve(text.size() + 64);
    const Node& root = nodes.front();
    out.append(text, 0, root.begin);
    Renderer(*this, &earlier).render(0, tree, out);
    out.append(text, root.end, text.size() - root.end);
    return out;
}

// [SECTION] Formatting

namespace {

bool isScalar(const JSONValue* value)
{
    return value == nullptr || !(value->IsArray() || value->IsObject());
}

bool isScalarArray(const JSONValue* value)
{
    return value != nullptr && value->IsArray() &&
           std::all_of(value->AsArray().begin(), value->AsArray().end(), isScalar);
}

// An object of scalars and arrays of scalars, such as a key of a track.
bool isFlatObject(const JSONValue* value)
{
    return value != nullptr && value->IsObject() && !value->AsObject().empty() &&
           std::all_of(value->AsObject().begin(), value->AsObject().end(),
                       [](const auto& member) { return isScalar(member.second) || isScalarArray(member.second); });
}

} // namespace

namespace {

// Characters as UTF-8; the escapes JSON requires, and \u for a surrogate without its partner,
// which UTF-8 cannot hold.
std::string quote(const std::wstring& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<std::uint32_t>(text[i + 1]) : 0u;
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit == '\n') {
            out += "\\n";
        } else if (unit == '\r') {
            out += "\\r";
        } else if (unit == '\t') {
            out += "\\t";
        } else if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            JSONWriter::appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
            ++i;
        } else if (unit < 0x20 || (unit >= 0xD800 && unit < 0xE000) || unit > 0x10FFFF) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit & 0xFFFF));
            out += escape;
        } else {
            JSONWriter::appendUtf8(unit, out);
        }
    }
    return out + "\"";
}

} // namespace

std::string JsonSourceText::format(const JSONValue& value, const std::string& indent, const std::string& unit,
                                   const std::string& newline)
{
    if (value.IsNull()) {
        return "null";
    }
    if (value.IsBool()) {
        return value.AsBool() ? "true" : "false";
    }
    if (value.IsNumber()) {
        char number[JSONWriter::maxNumberLength];
        return std::string(number, JSONWriter::formatNumber(value.AsNumber(), number));
    }
    if (value.IsString()) {
        return quote(value.AsString());
    }
    const std::string inner = indent + unit;
    std::string out;
    if (value.IsArray()) {
        const JSONArray& items = value.AsArray();
        if (items.empty()) {
            return "[]";
        }
        const bool oneLine = std::all_of(items.begin(), items.end(), isScalar);
        // Objects of scalars (the keys of a track) one a line.
        const bool objectLines = std::all_of(items.begin(), items.end(), isFlatObject);
        out = "[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += i == 0 ? "" : ",";
            out += oneLine ? (i == 0 ? "" : " ") : newline + inner;
            if (objectLines) {
                out += "{ ";
                bool first = true;
                for (const auto& member : items[i]->AsObject()) {
                    out += first ? "" : ", ";
                    first = false;
                    out += quote(member.first) + ": " + format(orNull(member.second), inner, unit, newline);
                }
                out += " }";
            } else {
                out += format(orNull(items[i]), inner, unit, newline);
            }
        }
        return out + (oneLine ? "" : newline + indent) + "]";
    }
    const JSONObject& members = value.AsObject();
    if (members.empty()) {
        return "{}";
    }
    out = "{";
    bool first = true;
    for (const auto& member : members) {
        out += first ? "" : ",";
        first = false;
        out += newline + inner + quote(member.first) + ": " + format(orNull(member.second), inner, unit, newline);
    }
    return out + newline + indent + "}";
}

} // namespace Halix
