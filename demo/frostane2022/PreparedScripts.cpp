/*
 * Compiles a script file ahead of use and keeps the result per path in one store shared by every
 * thread, to be handed out once. `prepare` records the file's identity, reads and compiles the
 * source, and then reads the identity again, so that a result is kept only with an identity that
 * did not change while the file was read. `take` moves the entry out and rethrows a compile
 * failure on the taking thread. `forget` drops the entry.
 */
#include "frostane2022/PreparedScripts.h"

#include <Halix/System/FileIdentity.h>
#include <Halix/System/PreparedFiles.h>

#include <exception>
#include <string>
#include <utility>

namespace Halix {

namespace {

struct Compiled
{
    std::unique_ptr<EgaJsScript> script;
    std::exception_ptr failure;
};

// A function-local static: it is built on first use, its initialization is thread-safe in C++11,
// and every call shares it.
PreparedFiles<Compiled>& kept()
{
    static PreparedFiles<Compiled> scripts;
    return scripts;
}

} // namespace

void PreparedScripts::prepare(const UString& path, const char* function)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return;
    }
    std::string text;
    std::string reason;
    // The source is read from the name recorded in the first identity, not from `path` as spelled.
    if (!EgaJsScript::readSource(UString(before.realName.c_str()), text, reason)) {
        return;
    }
    Compiled compiled;
    try {
        compiled.script = std::make_unique<EgaJsScript>(text, function);
    } catch (...) {
        // The failure is kept instead of thrown, so it is stored like a script and reaches whoever
        // takes the entry.
        compiled.failure = std::current_exception();
    }
    FileIdentity after;
    if (!FileIdentity::read(path, after) || !(after == before)) {
        // Written again while it was read: what was compiled may be neither version.
        return;
    }
    kept().keep(path, after, std::move(compiled));
}

std::unique_ptr<EgaJsScript> PreparedScripts::take(const UString& path)
{
    Compiled taken;
    kept().take(path, [&taken](Compiled& ready, bool& emptied) {
        taken = std::move(ready);
        emptied = true;
        return true;
    });
    // When nothing was taken, `taken` stays default: there is no failure and the script is null.
    if (taken.failure) {
        std::rethrow_exception(taken.failure);
    }
    return std::move(taken.script);
}

void PreparedScripts::forget(const UString& path)
{
    kept().forget(path);
}

} // namespace Halix
