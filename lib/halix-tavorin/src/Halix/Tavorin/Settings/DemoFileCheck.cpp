#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <algorithm>

namespace Halix {

namespace {

thread_local DemoFileCheck* runningCheck = nullptr;

} // namespace

DemoFileCheck::DemoFileCheck() : outer(runningCheck)
{
    runningCheck = this;
}

DemoFileCheck::~DemoFileCheck()
{
    runningCheck = outer;
}

bool DemoFileCheck::isRunning()
{
    return runningCheck != nullptr;
}

void DemoFileCheck::note(const ExceptionInterface& mistake)
{
    if (runningCheck == nullptr) {
        return;
    }
    std::vector<std::string>& lines = runningCheck->lines;
    std::string line = errorLine(mistake);
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
        lines.push_back(std::move(line));
    }
}

const std::vector<std::string>& DemoFileCheck::getErrorLines() const
{
    return lines;
}

std::string DemoFileCheck::errorLine(const ExceptionInterface& mistake)
{
    std::string resources = mistake.getResources();
    while (!resources.empty() && (resources.back() == '\n' || resources.back() == ' ')) {
        resources.pop_back();
    }
    for (std::size_t at = resources.find('\n'); at != std::string::npos; at = resources.find('\n', at)) {
        resources.replace(at, 1, "; ");
    }
    std::string line = "Error: " + mistake.getType() + ": " + mistake.getMessage();
    if (!resources.empty()) {
        line += " [" + resources + "]";
    }
    return line;
}

} // namespace Halix
