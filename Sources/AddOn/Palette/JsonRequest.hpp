// Reading the page's JSON requests: the object of a request text and its members by kind. A
// member that is absent and one of another kind are alike "not there" to these readers; an
// operation that must raise on a mistyped member casts with GS::StaticCast instead.
#pragma once

#include "JSON.hpp"

// The request's object; null when the text is not JSON or its root is no object.
GS::Ref<JSON::ObjectValue, GS::Counter> ParseJsonObject(const GS::UniString& text);

// True when the member is absent or of the kind: a request whose member is there with another
// kind than its table gives is unusable, where an absent one is only missing.
bool IsAbsentOrOfKind(const JSON::ObjectValue& object, const char* name, JSON::Value::Type kind);

// False when the member is absent or not of the kind; `value` is then unchanged.
bool GetStringMember(const JSON::ObjectValue& object, const char* name, GS::UniString* value);
bool GetBoolMember(const JSON::ObjectValue& object, const char* name, bool* value);
