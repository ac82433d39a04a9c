/*
 * Records, for each thread, the distinct paths that JsonPath readers visit while a
 * JsonReadRecorder is alive. A recorder becomes the thread's current one on construction and saves
 * the previous recorder and depth, which its destructor puts back, so recorders nest and must end
 * in reverse order. Scope::enter with Shape::Value raises the depth and the Scope's destructor
 * lowers it. isNoting is true only at depth zero, so reads made inside a typed value read are not
 * noted on their own.
 */
#include <Halix/System/JsonReadRecorder.h>

#include <Halix/System/JsonPath.h>

namespace Halix {

namespace {

thread_local JsonReadRecorder* currentRecorder = nullptr;
// Typed reads running on the thread (only counted while a recorder is alive).
thread_local int valueDepth = 0;

} // namespace

JsonReadRecorder::JsonReadRecorder()
    : previousRecorder(currentRecorder)
    , previousDepth(valueDepth)
{
    currentRecorder = this;
    valueDepth = 0;
}

JsonReadRecorder::~JsonReadRecorder()
{
    currentRecorder = previousRecorder;
    valueDepth = previousDepth;
}

const std::vector<JsonReadRecorder::Read>& JsonReadRecorder::getReads() const
{
    return reads;
}

bool JsonReadRecorder::isNoting()
{
    return currentRecorder != nullptr && valueDepth == 0;
}

void JsonReadRecorder::Scope::note(const JsonPath& at, const UString& name, bool required, const std::string& kind,
                                   const std::string& defaultText, Shape shape)
{
    const UString path = name.isEmpty() ? at.currentPath : at.currentPath + "." + name;
    // A path already noted keeps its first entry; later reads of the same path add nothing.
    for (const Read& read : currentRecorder->reads) {
        if (read.path == path) {
            return;
        }
    }
    currentRecorder->reads.push_back(Read{path, kind, defaultText, required, shape});
}

void JsonReadRecorder::Scope::enter(Shape shape)
{
    if (currentRecorder != nullptr && shape == Shape::Value) {
        ++valueDepth;
        entered = true;
    }
}

JsonReadRecorder::Scope::~Scope()
{
    if (entered) {
        --valueDepth;
    }
}

} // namespace Halix
