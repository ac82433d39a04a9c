#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <string>
#include <type_traits>
#include <vector>

namespace Halix {

class JsonPath;

// Notes the members that the JsonPath readers look up on a thread while a recorder is alive on
// it: each member's full path, the kind of value the reader takes, the default it returns when
// the member is absent, and whether it is required. The effect reference is built this way from
// the very readers a part's constructor runs, so it cannot drift from them.
//
// A typed read that runs inside another one (the keys of a track, the items of a colour) is part
// of the outer value and not noted; objects and arrays are containers, whose members are noted.
// The first read of a path wins. Recorders nest like FileReadRecorder; not copyable or movable.
class HALIX_BASE_API JsonReadRecorder
{
public:
    enum class Shape
    {
        Value,
        Object,
        Array
    };

    struct Read
    {
        UString path;
        std::string kind;
        std::string defaultText;
        bool required;
        Shape shape;
    };

    JsonReadRecorder();
    ~JsonReadRecorder();
    JsonReadRecorder(const JsonReadRecorder&) = delete;
    JsonReadRecorder& operator=(const JsonReadRecorder&) = delete;

    const std::vector<Read>& getReads() const;

    // True while the thread has a recorder and no typed read is running: only then is the
    // default's text worth building.
    static bool isNoting();

    // Spans one reader call. A value read notes itself (when isNoting) and hides the reads it
    // makes; a container read only notes itself. Costs one thread-local test without a recorder.
    class HALIX_BASE_API Scope
    {
    public:
        // `kind` is a text or, when building it costs, a function returning it; like
        // `defaultText` it is only called while noting.
        template <typename Kind, typename DefaultText>
        Scope(const JsonPath& at, const UString& name, bool required, const Kind& kind, DefaultText defaultText,
              Shape shape = Shape::Value)
            : entered(false)
        {
            if (isNoting()) {
                if constexpr (std::is_invocable_v<Kind>) {
                    note(at, name, required, kind(), defaultText(), shape);
                } else {
                    note(at, name, required, kind, defaultText(), shape);
                }
            }
            enter(shape);
        }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        static void note(const JsonPath& at, const UString& name, bool required, const std::string& kind,
                         const std::string& defaultText, Shape shape);
        void enter(Shape shape);
        bool entered;
    };

private:
    JsonReadRecorder* previousRecorder;
    int previousDepth;
    std::vector<Read> reads;
};

} // namespace Halix
