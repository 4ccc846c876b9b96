// Reading the page's viewpoint object: which objects are read, refused (false) or rejected as
// malformed (a raised framework error).
#include "AddOnFixture.hpp"

#include <functional>

namespace {

using namespace AddOnTesting;
using nlohmann::ordered_json;
using Viewpoint = DornavelPalette::ACViewpoint;

enum class Outcome { Read, Refused, Raises };

const char* Name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Read:
        return "read";
    case Outcome::Refused:
        return "refused";
    case Outcome::Raises:
        return "raises";
    }
    return "?";
}

ordered_json ValidObject()
{
    return ordered_json::parse(R"({
        "cameraType": 0,
        "location": {"x": 1, "y": 2.5, "z": 3},
        "direction": {"x": 0, "y": 3, "z": 4},
        "up": {"x": 0, "y": 0, "z": 2},
        "cameraFactor": 60,
        "visibility": true,
        "selectedGlobalIds": ["3Kq$8bcdefghijklmnopqr"],
        "visbilityExceptionGlobalIds": [],
        "sections": [],
        "imageId": {"ignored": true},
        "creatingTool": 17
    })");
}

Outcome Read(const DG::JSBaseRef& argument, Viewpoint* viewpoint)
{
    try {
        return GetViewpointFromJSObject(argument, viewpoint) ? Outcome::Read : Outcome::Refused;
    } catch (const GS::Exception&) {
        return Outcome::Raises;
    }
}

void ExpectVector(const API_Coord3D& actual, const API_Coord3D& expected, const std::string& what)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x) << what;
    EXPECT_DOUBLE_EQ(actual.y, expected.y) << what;
    EXPECT_DOUBLE_EQ(actual.z, expected.z) << what;
}

struct Case {
    const char* description;
    const char* member;     // the member changed in the valid object
    const char* valueJson;  // its new value; nullptr removes the member
    Outcome expected;
    std::function<void(const Viewpoint&, const std::string&)> check;  // for objects that are read
};

TEST(ViewpointReader, MembersAreReadRefusedOrRejectedByTheirKind)
{
    const Case cases[] = {
        {"the valid object", "cameraType", "0", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             EXPECT_TRUE(v.isPerspective) << d;
             ExpectVector(v.location, Vec(1, 2.5, 3), d + ": location unchanged");
             ExpectVector(v.direction, Vec(0, 0.6, 0.8), d + ": direction normalised");
             ExpectVector(v.up, Vec(0, 0, 1), d + ": up normalised");
             ExpectVector(v.side, Vec(0.6, 0, 0), d + ": side = direction x up");
             EXPECT_EQ(v.cameraFactor, 60.0) << d;
             EXPECT_TRUE(v.visibility) << d;
             EXPECT_EQ(v.selectedGlobalIds, GS::Array<GS::UniString>{"3Kq$8bcdefghijklmnopqr"}) << d;
             EXPECT_TRUE(v.sections.IsEmpty()) << d;
         }},
        // cameraType: an integer; 0 is perspective, any other integer parallel.
        {"cameraType 1", "cameraType", "1", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { EXPECT_FALSE(v.isPerspective) << d; }},
        {"cameraType 2", "cameraType", "2", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { EXPECT_FALSE(v.isPerspective) << d; }},
        {"cameraType -1", "cameraType", "-1", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { EXPECT_FALSE(v.isPerspective) << d; }},
        {"cameraType as a string", "cameraType", "\"0\"", Outcome::Refused, nullptr},
        {"cameraType as a boolean", "cameraType", "false", Outcome::Refused, nullptr},
        {"cameraType not integral", "cameraType", "0.5", Outcome::Refused, nullptr},
        {"cameraType null", "cameraType", "null", Outcome::Refused, nullptr},
        {"cameraType as an array", "cameraType", "[0]", Outcome::Raises, nullptr},
        {"cameraType as an object", "cameraType", "{}", Outcome::Raises, nullptr},
        {"cameraType missing", "cameraType", nullptr, Outcome::Raises, nullptr},
        // Vectors: objects with x, y, z.
        {"location null", "location", "null", Outcome::Refused, nullptr},
        {"location a coordinate null", "location", R"({"x":1,"y":null,"z":3})", Outcome::Refused, nullptr},
        {"location a number", "location", "5", Outcome::Raises, nullptr},
        {"location an array", "location", "[1,2,3]", Outcome::Raises, nullptr},
        {"location without z", "location", R"({"x":1,"y":2})", Outcome::Raises, nullptr},
        {"location a string coordinate", "location", R"({"x":"1","y":2,"z":3})", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { ExpectVector(v.location, Vec(0, 2, 3), d); }},
        {"direction missing", "direction", nullptr, Outcome::Raises, nullptr},
        {"direction zero", "direction", R"({"x":0,"y":0,"z":0})", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             ExpectVector(v.direction, Vec(0, 0, 0), d);
             ExpectVector(v.side, Vec(0, 0, 0), d + ": side");
         }},
        {"up null", "up", "null", Outcome::Refused, nullptr},
        // cameraFactor: an integer or a number; other scalars read as 0.
        {"cameraFactor a number", "cameraFactor", "42.25", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { EXPECT_EQ(v.cameraFactor, 42.25) << d; }},
        {"cameraFactor a string", "cameraFactor", "\"60\"", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { EXPECT_EQ(v.cameraFactor, 0.0) << d; }},
        {"cameraFactor null", "cameraFactor", "null", Outcome::Refused, nullptr},
        {"cameraFactor an array", "cameraFactor", "[60]", Outcome::Raises, nullptr},
        {"cameraFactor missing", "cameraFactor", nullptr, Outcome::Raises, nullptr},
        // visibility: the boolean only.
        {"visibility false", "visibility", "false", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) { EXPECT_FALSE(v.visibility) << d; }},
        {"visibility the number 1", "visibility", "1", Outcome::Refused, nullptr},
        {"visibility a string", "visibility", "\"true\"", Outcome::Refused, nullptr},
        {"visibility null", "visibility", "null", Outcome::Refused, nullptr},
        {"visibility an object", "visibility", "{}", Outcome::Raises, nullptr},
        {"visibility missing", "visibility", nullptr, Outcome::Raises, nullptr},
        // The id lists: arrays whose non-empty strings are kept.
        {"selectedGlobalIds with an empty string and a number", "selectedGlobalIds",
         R"(["", "2aBcDeFgHiJkLmNoPqRsTu", 7])", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             EXPECT_EQ(v.selectedGlobalIds, GS::Array<GS::UniString>{"2aBcDeFgHiJkLmNoPqRsTu"}) << d;
         }},
        {"selectedGlobalIds null", "selectedGlobalIds", "null", Outcome::Refused, nullptr},
        {"selectedGlobalIds a string", "selectedGlobalIds", "\"2aBcDeFgHiJkLmNoPqRsTu\"", Outcome::Raises, nullptr},
        {"selectedGlobalIds holding an array", "selectedGlobalIds", R"([["x"]])", Outcome::Raises, nullptr},
        {"selectedGlobalIds missing", "selectedGlobalIds", nullptr, Outcome::Raises, nullptr},
        {"exception ids kept in order", "visbilityExceptionGlobalIds", R"(["b", "", "a", "b"])", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             EXPECT_EQ(v.visibilityExceptionGlobalIds, (GS::Array<GS::UniString>{"b", "a", "b"})) << d;
         }},
        {"exception ids null", "visbilityExceptionGlobalIds", "null", Outcome::Refused, nullptr},
        {"exception ids an object", "visbilityExceptionGlobalIds", "{}", Outcome::Raises, nullptr},
        {"exception ids missing", "visbilityExceptionGlobalIds", nullptr, Outcome::Raises, nullptr},
        // Sections.
        {"sections present", "sections",
         R"([{"location":{"x":5,"y":5,"z":3},"normal":{"x":0,"y":0,"z":2}},
             {"location":{"x":0,"y":0,"z":0},"normal":{"x":0,"y":0,"z":0}}])",
         Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             ASSERT_EQ(v.sections.GetSize(), 2u) << d;
             ExpectVector(v.sections[0].location, Vec(5, 5, 3), d + ": location unchanged");
             ExpectVector(v.sections[0].normal, Vec(0, 0, 1), d + ": normal normalised");
             ExpectVector(v.sections[1].normal, Vec(0, 0, 0), d + ": zero normal stays");
         }},
        {"sections null", "sections", "null", Outcome::Refused, nullptr},
        {"sections missing", "sections", nullptr, Outcome::Raises, nullptr},
        {"sections an object", "sections", "{}", Outcome::Raises, nullptr},
        {"a section location null", "sections", R"([{"location":null,"normal":{"x":0,"y":0,"z":1}}])", Outcome::Refused,
         nullptr},
        {"a section normal a number", "sections", R"([{"location":{"x":0,"y":0,"z":0},"normal":1}])", Outcome::Refused,
         nullptr},
        {"a section coordinate null", "sections",
         R"([{"location":{"x":0,"y":0,"z":null},"normal":{"x":0,"y":0,"z":1}}])", Outcome::Refused, nullptr},
        {"a section without normal", "sections", R"([{"location":{"x":0,"y":0,"z":0}}])", Outcome::Raises, nullptr},
        {"a section item null", "sections", "[null]", Outcome::Raises, nullptr},
        {"a section item a number", "sections", "[3]", Outcome::Raises, nullptr},
    };

    for (const Case& c : cases) {
        ordered_json object = ValidObject();
        if (c.valueJson != nullptr)
            object[c.member] = ordered_json::parse(c.valueJson);
        else
            object.erase(c.member);

        Viewpoint viewpoint;
        const Outcome outcome = Read(Js(object.dump()), &viewpoint);
        EXPECT_EQ(outcome, c.expected) << c.description << ": " << Name(outcome) << " instead of " << Name(c.expected);
        if (outcome == Outcome::Read && c.check)
            c.check(viewpoint, c.description);
    }
}

TEST(ViewpointReader, TheArgumentMustBeAnObjectOrNoValue)
{
    struct ArgumentCase {
        const char* description;
        DG::JSBaseRef argument;
        Outcome expected;
    };
    const ArgumentCase cases[] = {
        {"no argument", DG::JSBaseRef(), Outcome::Refused}, {"null", Js("null"), Outcome::Refused},
        {"a string", Js("\"{}\""), Outcome::Raises},        {"an array", Js("[]"), Outcome::Raises},
        {"an empty object", Js("{}"), Outcome::Raises},
    };
    for (const ArgumentCase& c : cases) {
        Viewpoint viewpoint;
        EXPECT_EQ(Read(c.argument, &viewpoint), c.expected) << c.description;
    }
}

class ViewpointReaderScript : public AddOnTest {};

TEST_F(ViewpointReaderScript, RefusedObjectAnswersFalseAndLeavesTheViewAlone)
{
    AddElements(2);
    host.model.SetSelection({TestGuid(1)});
    host.views.projection.isPersp = true;
    host.views.projection.u.persp.viewCone = 33.0;
    host.views.frontWindow = APIWind_FloorPlanID;

    ordered_json object = ValidObject();
    object["selectedGlobalIds"] = ordered_json::array({Ifc(TestGuid(2))});
    object["sections"] = ordered_json::parse(R"([{"location":null,"normal":{"x":0,"y":0,"z":1}}])");
    host.calls.Clear();
    EXPECT_FALSE(BoolOf(CallApi("SelectViewpoint", Js(object.dump()))));

    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(1)});
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 33.0);
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);
    EXPECT_FALSE(host.calls.WasCalled("CP3D"));
}

TEST_F(ViewpointReaderScript, ReadObjectAnswersTrueAndIsRestored)
{
    AddElements(2);
    ordered_json object = ValidObject();
    object["selectedGlobalIds"] = ordered_json::array({Ifc(TestGuid(2))});
    EXPECT_TRUE(BoolOf(CallApi("SelectViewpoint", Js(object.dump()))));
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)});
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

TEST_F(ViewpointReaderScript, MalformedObjectEndsTheCallWithAnError)
{
    ordered_json object = ValidObject();
    object.erase("sections");
    Palette();
    host.calls.Clear();
    // The host framework's error for the missing member ends the call, and the page sees its text.
    EXPECT_EQ(Describe(CallApi("SelectViewpoint", Js(object.dump()))), "error:Illegal reference.");
    EXPECT_FALSE(host.calls.WasCalled("CP3D"));
    EXPECT_FALSE(host.calls.WasCalled("ACAPI_Element_Select"));
}

}  // namespace
