// Conversions between the page's script values and host values. An array or object where a single
// value is expected raises GS::ClassCastException; a missing coordinate member raises
// GS::IllegalReferenceException.
#pragma once

#include "APIdefs.hpp"
#include "DG.hpp"

// Absent or a non-string single value: empty text.
GS::UniString GetStringFromJavaScriptVariable(const GS::Ref<DG::JSBase, GS::Counter>& value);
// Absent or another single-value kind: 0.0; an integer is converted.
double GetDoubleFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value);
// True and *out set only for a boolean.
bool GetBoolFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value, bool* out);
// True and *out set only for an integer (a double is not accepted).
bool GetIntegerFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value, int* out);
// The non-empty string items of an array, in order; absent gives an empty array.
GS::Array<GS::UniString> GetStringArrayFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value);
// Reads "x", "y", "z" of an object into *out; false at the first member holding an empty reference.
bool GetAPI_Vector3DFromJSVariable(const GS::Ref<DG::JSBase, GS::Counter>& value, API_Coord3D* out);
// A new array of string values, one per text, in order.
GS::Ref<DG::JSArray> ConvertToJavaScriptVariable(const GS::Array<GS::UniString>& texts);
