#include <Halix/System/PreparedDocuments.h>

#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/PreparedFiles.h>

#include "JSONReader.h"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace Halix {

namespace {

PreparedFiles<std::unique_ptr<JSONValue>>& kept()
{
    static PreparedFiles<std::unique_ptr<JSONValue>> documents;
    return documents;
}

} // namespace

bool PreparedDocuments::prepare(const UString& path)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return false;
    }
    std::string bytes;
    try {
        bytes = FileReader::readOrThrow(UString(before.realName.c_str()), "halix-base", "Cannot read JSON file",
                                        FileReader::maxTextFileSize);
    } catch (const std::exception&) {
        return false;
    }
    const char* failedAt = nullptr;
    // A tree over the bound, a NUL byte and memory running out are left to the load on the main
    // thread, which says why.
    JSONTreeCost cost;
    cost.limit = JsonHelper::maxTreeBytes;
    std::unique_ptr<JSONValue> root;
    try {
        root.reset(bytes.find('\0') == std::string::npos ? JSONReader<char>::parseText(bytes.c_str(), &failedAt, &cost)
                                                         : nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FileIdentity after;
    if (!root || !FileIdentity::read(path, after) || !(after == before)) {
        // Not parsed, or written again while it was read: what was parsed may be neither version.
        return false;
    }
    kept().keep(path, after, std::move(root));
    return true;
}

JSONValue* PreparedDocuments::take(const UString& path)
{
    JSONValue* root = nullptr;
    kept().take(path, [&root](std::unique_ptr<JSONValue>& ready, bool& emptied) {
        root = ready.release();
        emptied = true;
        return true;
    });
    return root;
}

void PreparedDocuments::forget(const UString& path)
{
    kept().forget(path);
}

} // namespace Halix
