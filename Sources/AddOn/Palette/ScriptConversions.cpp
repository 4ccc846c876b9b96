// Conversions between the page's script values and host values. A single value of the wrong kind
// converts to a neutral result; a structure where a single value belongs raises the framework's
// class-cast error, which ends the script call at the bridge.
#include "ScriptConversions.hpp"

namespace {

using JSRef = GS::Ref<DG::JSBase, GS::Counter>;

// The single value behind `value`; an empty reference stays empty, anything else raises.
GS::Ref<DG::JSValue> AsSingleValue(const JSRef& value)
{
    return GS::StaticCast<DG::JSValue>(value);
}

}  // namespace

GS::UniString GetStringFromJavaScriptVariable(const JSRef& value)
{
    GS::Ref<DG::JSValue> single = AsSingleValue(value);
    if (single == nullptr || single->GetType() != DG::JSValue::STRING)
        return GS::UniString();
    return single->GetString();
}

double GetDoubleFromJSVariable(const JSRef& value)
{
    GS::Ref<DG::JSValue> single = AsSingleValue(value);
    if (single == nullptr)
        return 0.0;
    switch (single->GetType()) {
    case DG::JSValue::DOUBLE:
        return single->GetDouble();
    case DG::JSValue::INTEGER:
        return double(single->GetInteger());
    default:
        return 0.0;
    }
}

bool GetBoolFromJSVariable(const JSRef& value, bool* out)
{
    GS::Ref<DG::JSValue> single = AsSingleValue(value);
    if (single == nullptr || single->GetType() != DG::JSValue::BOOL)
        return false;
    *out = single->GetBool();
    return true;
}

bool GetIntegerFromJSVariable(const JSRef& value, int* out)
{
    GS::Ref<DG::JSValue> single = AsSingleValue(value);
    if (single == nullptr || single->GetType() != DG::JSValue::INTEGER)
        return false;
    *out = single->GetInteger();
    return true;
}

GS::Array<GS::UniString> GetStringArrayFromJSVariable(const JSRef& value)
{
    GS::Array<GS::UniString> texts;
    GS::Ref<DG::JSArray> array = GS::StaticCast<DG::JSArray>(value);
    if (array == nullptr)
        return texts;
    for (const JSRef& item : array->GetItemArray()) {
        GS::UniString text = GetStringFromJavaScriptVariable(item);
        // Empty texts and items of other kinds name nothing.
        if (!text.IsEmpty())
            texts.Push(text);
    }
    return texts;
}

bool GetAPI_Vector3DFromJSVariable(const JSRef& value, API_Coord3D* out)
{
    GS::Ref<DG::JSObject> object = GS::StaticCast<DG::JSObject>(value);
    if (object == nullptr)
        return false;
    const DG::JSObject::MemberTable& members = object->GetItemTable();
    double* const coordinates[] = {&out->x, &out->y, &out->z};
    const char* const names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // A missing member raises the framework's illegal-reference error.
        const JSRef& member = members.Get(names[i]);
        if (member == nullptr)
            return false;
        *coordinates[i] = GetDoubleFromJSVariable(member);
    }
    return true;
}

GS::Ref<DG::JSArray> ConvertToJavaScriptVariable(const GS::Array<GS::UniString>& texts)
{
    GS::Ref<DG::JSArray> array = GS::NewRef<DG::JSArray>();
    for (const GS::UniString& text : texts)
        array->AddItem(GS::NewRef<DG::JSValue>(text));
    return array;
}
