#include <Halix/Render/ShaderExpansion.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halix {

namespace {

// Counting stops here: far enough past the limit to say how far, and no overflow when multiplied
// by a count of argument uses (at most the text's bytes).
constexpr int64_t saturation = ShaderExpansion::maxBytes * 4;

int64_t add(int64_t a, int64_t b)
{
    return std::min(saturation, a + b);
}

int64_t multiply(int64_t a, int64_t b)
{
    return a == 0 || b == 0 ? 0 : (a > saturation / b ? saturation : std::min(saturation, a * b));
}

struct Token {
    std::string_view text;
    bool identifier;
};

std::vector<Token> tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (std::isalpha(c) || c == '_') {
            size_t end = at + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
                ++end;
            }
            tokens.push_back({text.substr(at, end - at), true});
            at = end;
        } else if (std::isspace(c)) {
            size_t end = at + 1;
            while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            tokens.push_back({text.substr(at, 1), false}); // a run of spaces expands to one
            at = end;
        } else {
            tokens.push_back({text.substr(at, 1), false});
            ++at;
        }
    }
    return tokens;
}

struct Macro {
    bool functionLike = false;
    int64_t fixed = 0; // the body's cost with empty arguments
    int64_t perArgumentByte = 0; // how often the arguments appear in the expansion
};

class Estimator {
public:
    // The cost of tokens [from, to): `parameters` (of the macro being defined) cost `parameterCost`.
    int64_t cost(const std::vector<Token>& tokens, size_t from, size_t to, const std::vector<std::string_view>& parameters,
                 int64_t parameterCost) const
    {
        int64_t total = 0;
        for (size_t i = from; i < to && total < saturation; ++i) {
            const Token& token = tokens[i];
            if (!token.identifier) {
                total = add(total, 1);
                continue;
            }
            if (std::find(parameters.begin(), parameters.end(), token.text) != parameters.end()) {
                total = add(total, parameterCost);
                continue;
            }
            const auto macro = macros.find(std::string(token.text));
            if (macro == macros.end()) {
                total = add(total, int64_t(token.text.size()));
                continue;
            }
            if (!macro->second.functionLike) {
                total = add(total, macro->second.fixed);
                continue;
            }
            size_t open = i + 1;
            while (open < to && tokens[open].text == " ") {
                ++open;
            }
            if (open >= to || tokens[open].text != "(") {
                total = add(total, int64_t(token.text.size())); // a function-like name alone is not expanded
                continue;
            }
            size_t close = open + 1;
            for (int depth = 1; close < to; ++close) {
                depth += tokens[close].text == "(" ? 1 : tokens[close].text == ")" ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            // Every argument expanded, and each counted wherever any parameter is used: from above.
            const int64_t arguments = cost(tokens, open + 1, close, parameters, parameterCost);
            total = add(total, add(macro->second.fixed, multiply(macro->second.perArgumentByte, arguments)));
            i = close;
        }
        return total;
    }

    // A "#define" line after the word: the macro's name, its parameters, its body.
    void define(std::string_view rest)
    {
        const std::vector<Token> tokens = tokenize(rest);
        size_t i = 0;
        while (i < tokens.size() && tokens[i].text == " ") {
            ++i;
        }
        if (i >= tokens.size() || !tokens[i].identifier) {
            return;
        }
        const std::string name(tokens[i].text);
        Macro macro;
        std::vector<std::string_view> parameters;
        size_t body = i + 1;
        if (body < tokens.size() && tokens[body].text == "(") {
            macro.functionLike = true;
            for (++body; body < tokens.size() && tokens[body].text != ")"; ++body) {
                if (tokens[body].identifier) {
                    parameters.push_back(tokens[body].text);
                }
            }
            ++body;
        }
        body = std::min(body, tokens.size());
        while (body < tokens.size() && tokens[body].text == " ") {
            ++body; // the space before the body is not part of it
        }
        macro.fixed = cost(tokens, body, tokens.size(), parameters, 0);
        macro.perArgumentByte = cost(tokens, body, tokens.size(), parameters, 1) - macro.fixed;
        // Costs are linear in the parameters' cost: a saturated body stays saturated.
        if (macro.fixed >= saturation) {
            macro.perArgumentByte = 0;
        }
        macros[name] = macro;
    }

    void undefine(std::string_view rest)
    {
        const std::vector<Token> tokens = tokenize(rest);
        for (const Token& token : tokens) {
            if (token.identifier) {
                macros.erase(std::string(token.text));
                return;
            }
        }
    }

private:
    std::unordered_map<std::string, Macro> macros;
};

// The directive a line holds ("define", "undef", ...) and what follows it; empty for other lines.
std::string_view directive(std::string_view line, std::string_view& rest)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') {
        return {};
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos) {
        return "#";
    }
    size_t end = at;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) {
        ++end;
    }
    rest = line.substr(end);
    return line.substr(at, end - at);
}

} // namespace

int64_t ShaderExpansion::estimateBytes(const std::string& text)
{
    // Lines joined where they end in a backslash; the text outside the directives is costed as
    // one, since a macro's arguments may run over lines.
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        joined += text[i];
    }
    Estimator estimator;
    std::string body;
    int64_t total = 0;
    size_t at = 0;
    while (at < joined.size()) {
        size_t end = joined.find('\n', at);
        end = end == std::string::npos ? joined.size() : end;
        const std::string_view line = std::string_view(joined).substr(at, end - at);
        std::string_view rest;
        const std::string_view word = directive(line, rest);
        if (word.empty()) {
            body.append(line.data(), line.size());
            body += '\n';
        } else {
            // What came before a directive is expanded with the macros defined until then.
            const std::vector<Token> tokens = tokenize(body);
            total = add(total, add(estimator.cost(tokens, 0, tokens.size(), {}, 0), int64_t(line.size()) + 1));
            body.clear();
            if (word == "define") {
                estimator.define(rest);
            } else if (word == "undef") {
                estimator.undefine(rest);
            }
        }
        at = end + 1;
    }
    const std::vector<Token> tokens = tokenize(body);
    return add(total, estimator.cost(tokens, 0, tokens.size(), {}, 0));
}

} // namespace Halix
