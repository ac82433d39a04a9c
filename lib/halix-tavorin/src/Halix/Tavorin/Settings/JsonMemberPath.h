#pragma once

// Internal to libhalix-tavorin: the path of one member met while walking an object's members.

#include <Halix/System/JsonPath.h>

namespace Halix {

// The member's value under "<object path>.<name>", where name is the member's key as text
// (JsonPath::toUString). Taken from the member itself rather than looked up by that name: a key
// holding an unpaired surrogate has a text that no longer finds it.
inline JsonPath memberPath(const JsonPath& object, const JSONObject::value_type& member, const UString& name)
{
    return JsonPath(member.second, object.currentPath + "." + name, object.fileName);
}

} // namespace Halix
