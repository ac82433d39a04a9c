#pragma once

// A line diff of two texts for the tests of saved files.

#include <algorithm>
#include <string>
#include <vector>

namespace HalixTest {

// The lines of `after` that differ from `before`: "-" for a line only `before` has, "+" for one
// only `after` has, in file order (a longest common subsequence of lines). Line ends stay on
// their lines, so a changed line end shows as a change.
inline std::vector<std::string> changedLines(const std::string& before, const std::string& after)
{
    const auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t begin = 0;
        while (begin < text.size()) {
            const std::size_t end = std::min(text.find('\n', begin), text.size() - 1);
            lines.push_back(text.substr(begin, end + 1 - begin));
            begin = end + 1;
        }
        return lines;
    };
    const std::vector<std::string> a = split(before);
    const std::vector<std::string> b = split(after);
    std::vector<std::vector<std::size_t>> common(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::vector<std::string> changes;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            changes.push_back("-" + a[i++]);
        } else {
            changes.push_back("+" + b[j++]);
        }
    }
    return changes;
}

} // namespace HalixTest
