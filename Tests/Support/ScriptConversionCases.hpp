// The script-value conversions as one table of cases, shared by the in-process tests and by the
// tests that pass the same values through a real browser. Each row gives the value twice: as the
// page writes it between the parentheses of a call, and built as the host receives it; then what
// every conversion makes of it, as the text that ConversionOutcome gives.
#pragma once

#include "Emulator.hpp"
#include "Palette/ScriptConversions.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ConversionCases {

enum class Conversion { String, Double, Bool, Integer, StringArray, Vector3D };

inline const Conversion AllConversions[] = {Conversion::String,  Conversion::Double,      Conversion::Bool,
                                            Conversion::Integer, Conversion::StringArray, Conversion::Vector3D};

inline const char* ConversionName(Conversion conversion)
{
    switch (conversion) {
    case Conversion::String:
        return "GetStringFromJavaScriptVariable";
    case Conversion::Double:
        return "GetDoubleFromJSVariable";
    case Conversion::Bool:
        return "GetBoolFromJSVariable";
    case Conversion::Integer:
        return "GetIntegerFromJSVariable";
    case Conversion::StringArray:
        return "GetStringArrayFromJSVariable";
    case Conversion::Vector3D:
        return "GetAPI_Vector3DFromJSVariable";
    }
    return "?";
}

inline std::string NumberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// Runs one conversion and describes its outcome:
//   String       "s:TEXT"
//   Double       the number
//   Bool         "no" (failed, output untouched) or "yes:true" / "yes:false"
//   Integer      "no" (failed, output untouched) or "yes:N"
//   StringArray  "[a,b]"
//   Vector3D     "no (x,y,z)" or "yes (x,y,z)": the output after the call, which starts as (7,7,7)
//   any raised framework error: "error:TEXT"
inline std::string ConversionOutcome(Conversion conversion, const DG::JSBaseRef& value)
{
    try {
        switch (conversion) {
        case Conversion::String:
            return "s:" + GetStringFromJavaScriptVariable(value).ToUtf8();
        case Conversion::Double:
            return NumberText(GetDoubleFromJSVariable(value));
        case Conversion::Bool: {
            // Started once from each value, so that a failure that writes the output shows.
            bool fromTrue = true;
            bool fromFalse = false;
            const bool ok = GetBoolFromJSVariable(value, &fromTrue);
            GetBoolFromJSVariable(value, &fromFalse);
            if (!ok)
                return fromTrue && !fromFalse ? "no" : "no, output written";
            return fromTrue == fromFalse ? std::string("yes:") + (fromTrue ? "true" : "false") : "yes, output differs";
        }
        case Conversion::Integer: {
            int out = 12345;
            if (!GetIntegerFromJSVariable(value, &out))
                return out == 12345 ? "no" : "no, output written";
            return "yes:" + std::to_string(out);
        }
        case Conversion::StringArray: {
            std::string text = "[";
            const GS::Array<GS::UniString> items = GetStringArrayFromJSVariable(value);
            for (UIndex i = 0; i < items.GetSize(); ++i)
                text += (i > 0 ? "," : "") + items[i].ToUtf8();
            return text + "]";
        }
        case Conversion::Vector3D: {
            API_Coord3D out{7.0, 7.0, 7.0};
            const bool ok = GetAPI_Vector3DFromJSVariable(value, &out);
            return std::string(ok ? "yes (" : "no (") + NumberText(out.x) + "," + NumberText(out.y) + "," +
                   NumberText(out.z) + ")";
        }
        }
    } catch (const GS::Exception& error) {
        return std::string("error:") + error.GetMessage();
    }
    return "?";
}

struct Row {
    const char* description;
    // The argument as the page writes it between the parentheses; "" is a call without argument.
    const char* script;
    // False when a page cannot make this value (it exists only on the host's side).
    bool pageCanPass;
    std::function<DG::JSBaseRef()> make;
    // Outcomes, in the order of AllConversions.
    const char* expected[6];
};

inline DG::JSBaseRef FromJSON(const char* json)
{
    return Emulator::JSValueFromJSON(json);
}

constexpr const char* BadCast = "error:Bad cast.";
constexpr const char* IllegalReference = "error:Illegal reference.";

inline const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"absent argument", "", true, [] { return DG::JSBaseRef(); }, {"s:", "0", "no", "no", "[]", "no (7,7,7)"}},
        {"undefined is a single value of no kind",
         "undefined",
         true,
         [] { return DG::JSBaseRef(GS::NewRef<DG::JSValue>()); },
         {"s:", "0", "no", "no", BadCast, BadCast}},
        {"null is a single value of no kind",
         "null",
         true,
         [] { return FromJSON("null"); },
         {"s:", "0", "no", "no", BadCast, BadCast}},
        {"true", "true", true, [] { return FromJSON("true"); }, {"s:", "0", "yes:true", "no", BadCast, BadCast}},
        {"false", "false", true, [] { return FromJSON("false"); }, {"s:", "0", "yes:false", "no", BadCast, BadCast}},
        {"integer: a double too, never a text",
         "-42",
         true,
         [] { return FromJSON("-42"); },
         {"s:", "-42", "no", "yes:-42", BadCast, BadCast}},
        {"double: not an integer",
         "2.5",
         true,
         [] { return FromJSON("2.5"); },
         {"s:", "2.5", "no", "no", BadCast, BadCast}},
        {"string: only a text, also when it spells a number",
         "'12'",
         true,
         [] { return FromJSON("\"12\""); },
         {"s:12", "0", "no", "no", BadCast, BadCast}},
        {"empty string", "''", true, [] { return FromJSON("\"\""); }, {"s:", "0", "no", "no", BadCast, BadCast}},
        {"array: empty texts and other kinds are left out",
         "['a', '', 3, null, 'b']",
         true,
         [] { return FromJSON(R"(["a", "", 3, null, "b"])"); },
         {BadCast, BadCast, BadCast, BadCast, "[a,b]", BadCast}},
        {"empty array", "[]", true, [] { return FromJSON("[]"); }, {BadCast, BadCast, BadCast, BadCast, "[]", BadCast}},
        // An item may not be a structure itself.
        {"array with an array item",
         "['a', ['b']]",
         true,
         [] { return FromJSON(R"(["a", ["b"]])"); },
         {BadCast, BadCast, BadCast, BadCast, BadCast, BadCast}},
        {"array with an object item",
         "['a', {}]",
         true,
         [] { return FromJSON(R"(["a", {}])"); },
         {BadCast, BadCast, BadCast, BadCast, BadCast, BadCast}},
        {"object with the three coordinates, an integer among them",
         "{x: 1, y: 2.5, z: -3.25}",
         true,
         [] { return FromJSON(R"({"x": 1, "y": 2.5, "z": -3.25})"); },
         {BadCast, BadCast, BadCast, BadCast, BadCast, "yes (1,2.5,-3.25)"}},
        {"object: coordinates of other kinds count as 0",
         "{x: '1', y: null, z: true}",
         true,
         [] { return FromJSON(R"({"x": "1", "y": null, "z": true})"); },
         {BadCast, BadCast, BadCast, BadCast, BadCast, "yes (0,0,0)"}},
        // A missing member is a fault of the page, not a neutral value.
        {"object without z",
         "{x: 1, y: 2}",
         true,
         [] { return FromJSON(R"({"x": 1, "y": 2})"); },
         {BadCast, BadCast, BadCast, BadCast, BadCast, IllegalReference}},
        {"object with a structure as a coordinate",
         "{x: 1, y: [2], z: 3}",
         true,
         [] { return FromJSON(R"({"x": 1, "y": [2], "z": 3})"); },
         {BadCast, BadCast, BadCast, BadCast, BadCast, BadCast}},
        // Stops at y: x is stored, y and z are not read.
        {"object whose y holds an empty reference",
         "",
         false,
         [] {
             auto object = GS::NewRef<DG::JSObject>();
             object->AddItem("x", GS::NewRef<DG::JSValue>(1.5));
             object->AddItem("y", DG::JSBaseRef());
             object->AddItem("z", GS::NewRef<DG::JSValue>(3.0));
             return DG::JSBaseRef(object);
         },
         {BadCast, BadCast, BadCast, BadCast, BadCast, "no (1.5,7,7)"}},
    };
    return rows;
}

}  // namespace ConversionCases
