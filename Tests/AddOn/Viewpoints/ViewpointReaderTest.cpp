// Reading the page's viewpoint object: which objects are read, refused (false) or rejected as
// malformed (a raised framework error).
#include "AddOnFixture.hpp"
#include "Viewpoints/ViewpointReader.hpp"

#include <cstring>
#include <functional>
#include <limits>

namespace {

using namespace AddOnTesting;
using nlohmann::ordered_json;
using Viewpoint = DornavelPalette::ACViewpoint;

// The reader can end in three ways: it returns true, returns false or throws a GS::Exception. Read
// folds these into one value, so that a table row can state which of them it expects.
enum class Outcome { Read, Refused, Raises };

// Gives a failed expectation a word to print, since a scoped enum has no stream output of its own.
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
    // Reached only by a value outside the three enumerators; without it the function would run off
    // its end.
    return "?";
}

// The baseline that the cases alter one member at a time, so that a changed outcome can be put
// down to that member alone.
ordered_json ValidObject()
{
    // The direction has length 5 and the up vector length 2, so a reader that skipped normalising
    // them would be noticed. The object is read whatever imageId and creatingTool hold, here an
    // object and a number. The key visbilityExceptionGlobalIds must keep this spelling: the reader
    // is expected to raise when the member of that name is missing.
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

// Only a GS::Exception counts as raising; an exception of another type passes through and fails
// the test. Callers look into the viewpoint only after Outcome::Read.
Outcome Read(const DG::JSBaseRef& argument, Viewpoint* viewpoint)
{
    try {
        return GetViewpointFromJSObject(argument, viewpoint) ? Outcome::Read : Outcome::Refused;
    } catch (const GS::Exception&) {
        return Outcome::Raises;
    }
}

// EXPECT_DOUBLE_EQ allows a few units in the last place, which leaves room for the rounding of
// normalised values such as 3/5 and 4/5.
void ExpectVector(const API_Coord3D& actual, const API_Coord3D& expected, const std::string& what)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x) << what;
    EXPECT_DOUBLE_EQ(actual.y, expected.y) << what;
    EXPECT_DOUBLE_EQ(actual.z, expected.z) << what;
}

// One row is one change to the valid object. The value is JSON text, so "0" is a number and
// "\"0\"" a string, and "null" sets the member to null while nullptr takes it out; the two are
// expected to end differently.
struct Case {
    const char* description;
    const char* member;     // the member changed in the valid object
    const char* valueJson;  // its new value; nullptr removes the member
    Outcome expected;
    // May be empty, so the loop tests it before calling. It gets the row's description as a
    // std::string, which lets the checks append to it with +.
    std::function<void(const Viewpoint&, const std::string&)> check;  // for objects that are read
};

// The rows follow a pattern: a top-level member that is null is refused, while one that is missing
// or has the wrong container kind raises. Inside a section the kinds fall differently: a numeric
// normal is refused, but a null list item raises.
TEST(ViewpointReader, MembersAreReadRefusedOrRejectedByTheirKind)
{
    const Case cases[] = {
        {"the valid object", "cameraType", "0", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             EXPECT_TRUE(v.isPerspective) << d;
             ExpectVector(v.location, Vec(1, 2.5, 3), d + ": location unchanged");
             // (0, 3, 4) divided by its length 5.
             ExpectVector(v.direction, Vec(0, 0.6, 0.8), d + ": direction normalised");
             ExpectVector(v.up, Vec(0, 0, 1), d + ": up normalised");
             // The side is taken from the normalised vectors and not normalised itself: (0, 0.6,
             // 0.8) x (0, 0, 1) = (0.6 * 1 - 0.8 * 0, 0, 0), which has length 0.6.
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
             // A zero direction is read, not refused, and has to stay zero instead of becoming NaN
             // through a division by its length. The cross product with it is then zero too.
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
             // The empty string and the number 7 are dropped without refusing the list.
             EXPECT_EQ(v.selectedGlobalIds, GS::Array<GS::UniString>{"2aBcDeFgHiJkLmNoPqRsTu"}) << d;
         }},
        {"selectedGlobalIds null", "selectedGlobalIds", "null", Outcome::Refused, nullptr},
        {"selectedGlobalIds a string", "selectedGlobalIds", "\"2aBcDeFgHiJkLmNoPqRsTu\"", Outcome::Raises, nullptr},
        {"selectedGlobalIds holding an array", "selectedGlobalIds", R"([["x"]])", Outcome::Raises, nullptr},
        {"selectedGlobalIds missing", "selectedGlobalIds", nullptr, Outcome::Raises, nullptr},
        {"exception ids kept in order", "visbilityExceptionGlobalIds", R"(["b", "", "a", "b"])", Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             // The repeated "b" stays: the reader drops empty strings but neither sorts nor
             // removes duplicates. The extra parentheses keep the macro from splitting its
             // argument at the commas inside the braces.
             EXPECT_EQ(v.visibilityExceptionGlobalIds, (GS::Array<GS::UniString>{"b", "a", "b"})) << d;
         }},
        {"exception ids null", "visbilityExceptionGlobalIds", "null", Outcome::Refused, nullptr},
        {"exception ids an object", "visbilityExceptionGlobalIds", "{}", Outcome::Raises, nullptr},
        {"exception ids missing", "visbilityExceptionGlobalIds", nullptr, Outcome::Raises, nullptr},
        // Sections.
        {"sections present", "sections",
         R"([{"location":{"x":5,"y":5,"z":3},"normal":{"x":0,"y":0,"z":2}},
             {"location":{"x":0,"y":0,"z":0},"normal":{"x":0,"y":-1e150,"z":0}}])",
         Outcome::Read,
         [](const Viewpoint& v, const std::string& d) {
             // The lines below index the array, so a wrong size has to stop here. The ASSERT
             // returns from this lambda only, and the remaining rows still run.
             ASSERT_EQ(v.sections.GetSize(), 2u) << d;
             ExpectVector(v.sections[0].location, Vec(5, 5, 3), d + ": location unchanged");
             ExpectVector(v.sections[0].normal, Vec(0, 0, 1), d + ": normal normalised");
             // The square of -1e150 is 1e300, still below the double limit of about 1.8e308, so
             // the length can be computed. The row with 1e200 goes past that limit, its square
             // being 1e400, and is refused.
             ExpectVector(v.sections[1].normal, Vec(0, -1, 0), d + ": a long normal normalised");
         }},
        // A plane without a direction cuts nowhere.
        {"a section normal of zero length", "sections",
         R"([{"location":{"x":0,"y":0,"z":0},"normal":{"x":0,"y":0,"z":0}}])", Outcome::Refused, nullptr},
        {"a section normal whose square overflows", "sections",
         R"([{"location":{"x":0,"y":0,"z":0},"normal":{"x":1e200,"y":0,"z":0}}])", Outcome::Refused, nullptr},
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
        // A fresh object for each row, so that one row's change does not reach the next.
        ordered_json object = ValidObject();
        if (c.valueJson != nullptr)
            object[c.member] = ordered_json::parse(c.valueJson);
        else
            object.erase(c.member);

        // Also new for each row; otherwise a check could pass on values left by an earlier read.
        Viewpoint viewpoint;
        const Outcome outcome = Read(Js(object.dump()), &viewpoint);
        // EXPECT rather than ASSERT, so that a failing row is reported and the others still run.
        EXPECT_EQ(outcome, c.expected) << c.description << ": " << Name(outcome) << " instead of " << Name(c.expected);
        // After a refusal or an error the viewpoint's contents are not defined by this test, so
        // the check is skipped.
        if (outcome == Outcome::Read && c.check)
            c.check(viewpoint, c.description);
    }
}

// `object` with the number at `path` ("location.x", "sections.0.normal.z") set to `value`: a page can
// send NaN and the infinities, which JSON cannot write.
void SetNumber(const DG::JSBaseRef& object, const std::string& path, double value)
{
    // The walk holds references, so the write at its end lands in the caller's own object. The
    // path must exist in the object and must end in a member name, since only the object branch
    // writes and returns.
    DG::JSBaseRef container = object;
    std::string rest = path;
    for (;;) {
        // For the last key find gives npos, and substr(0, npos) then takes all that is left.
        // "sections.0.normal.z" yields sections, 0, normal and z in turn.
        const std::size_t dot = rest.find('.');
        const std::string key = rest.substr(0, dot);
        // Inside an array the key is a decimal index, which must be within the array; std::stoul
        // throws if the key is not a number.
        if (auto array = GS::DynamicCast<DG::JSArray>(container)) {
            container = array->GetItemArray()[UIndex(std::stoul(key))];
        } else {
            auto members = GS::DynamicCast<DG::JSObject>(container);
            if (dot == std::string::npos) {
                // The double is wrapped directly, without passing through JSON text, which is what
                // lets NaN and the infinities in. The member already exists, and the tests count
                // on the new value taking its place.
                members->AddItem(GS::UniString(key), GS::NewRef<DG::JSValue>(value));
                return;
            }
            container = members->GetItemTable().Get(GS::UniString(key));
        }
        // Drops the key just used together with its dot: "sections.0.normal.z" becomes
        // "0.normal.z".
        rest = rest.substr(dot + 1);
    }
}

// The valid object's section list is empty, so paths such as "sections.0.normal.x" need this one
// item to lead anywhere.
ordered_json ObjectWithASection()
{
    ordered_json object = ValidObject();
    object["sections"] = ordered_json::parse(R"([{"location":{"x":5,"y":5,"z":3},"normal":{"x":0,"y":0,"z":1}}])");
    return object;
}

// The path is in the form SetNumber takes.
struct NumberCase {
    const char* path;
    double value;
};

// NaN compares unequal even to itself, so the tests only send it in and judge the outcome, not the
// value.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// A non-finite number anywhere makes the object unreadable.
const NumberCase NonFiniteNumbers[] = {
    {"location.x", NaN},
    {"location.z", -Infinity},
    {"direction.y", Infinity},
    {"up.z", NaN},
    {"cameraFactor", NaN},
    {"cameraFactor", Infinity},
    {"sections.0.location.y", Infinity},
    {"sections.0.normal.x", NaN},
    {"sections.0.normal.z", -Infinity},
};

// Each row spoils one number in an object that is otherwise readable, from the camera members down
// to a coordinate inside a section.
TEST(ViewpointReader, ANonFiniteNumberAnywhereIsRefused)
{
    for (const NumberCase& c : NonFiniteNumbers) {
        // Built anew for each row, because SetNumber changes the object in place.
        const DG::JSBaseRef object = Js(ObjectWithASection().dump());
        SetNumber(object, c.path, c.value);
        Viewpoint viewpoint;
        EXPECT_EQ(Read(object, &viewpoint), Outcome::Refused) << c.path << " = " << c.value;
    }
    // The same object with ordinary numbers there is read.
    const DG::JSBaseRef object = Js(ObjectWithASection().dump());
    // The control for the loop above: 1e300 is huge but finite and goes in by the same SetNumber
    // call, so the refusals come from the values being non-finite and not from their size or the
    // way they were set.
    SetNumber(object, "location.x", 1e300);
    Viewpoint viewpoint;
    EXPECT_EQ(Read(object, &viewpoint), Outcome::Read);
}

// Here the argument itself has the wrong shape. No value and null are refused, like a null member,
// and other kinds raise; the empty object raises as well, in line with the rows for missing
// members.
TEST(ViewpointReader, TheArgumentMustBeAnObjectOrNoValue)
{
    struct ArgumentCase {
        const char* description;
        DG::JSBaseRef argument;
        Outcome expected;
    };
    // The string row holds the text {} inside quotes: a string that looks like an object must not
    // be parsed as one.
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

// Adds nothing to AddOnTest; it gives the tests that go through the SelectViewpoint script call an
// emulated host, which the plain tests above do without.
class ViewpointReaderScript : public AddOnTest {};

// The starting state differs from what the object asks for in selection, view cone and front
// window, so that a partial restore would show in at least one of them.
TEST_F(ViewpointReaderScript, RefusedObjectAnswersFalseAndLeavesTheViewAlone)
{
    AddElements(2);
    host.model.SetSelection({TestGuid(1)});
    host.views.projection.isPersp = true;
    host.views.projection.u.persp.viewCone = 33.0;
    host.views.frontWindow = APIWind_FloorPlanID;

    ordered_json object = ValidObject();
    // An id that resolves to a real element: if the selection were applied before the sections are
    // read, element 2 would replace element 1.
    object["selectedGlobalIds"] = ordered_json::array({Ifc(TestGuid(2))});
    object["sections"] = ordered_json::parse(R"([{"location":null,"normal":{"x":0,"y":0,"z":1}}])");
    // Cleared last, so that the calls made while setting up do not count.
    host.calls.Clear();
    EXPECT_FALSE(BoolOf(CallApi("SelectViewpoint", Js(object.dump()))));

    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(1)});
    EXPECT_EQ(host.views.projection.u.persp.viewCone, 33.0);
    EXPECT_EQ(host.views.frontWindow, APIWind_FloorPlanID);
    EXPECT_FALSE(host.calls.WasCalled("CP3D"));
}

// A stricter form of the test above: for each unreadable object the log of host calls must stay
// empty, not just lack a camera change.
TEST_F(ViewpointReaderScript, AnUnreadableViewpointAnswersFalseAndTheHostIsUntouched)
{
    AddElements(2);
    host.model.SetSelection({TestGuid(1)});
    const API_3DProjectionInfo projection = host.views.projection;
    // Called ahead of the loop, which clears the log before each script call, so anything the
    // palette asks of the host here is not counted.
    Palette();
    std::vector<std::pair<std::string, DG::JSBaseRef>> objects;
    for (const NumberCase& c : NonFiniteNumbers) {
        DG::JSBaseRef object = Js(ObjectWithASection().dump());
        SetNumber(object, c.path, c.value);
        objects.emplace_back(c.path, object);
    }
    // Both normals have finite components but no usable length: the first is zero, and in the
    // second each square is 1e310, beyond the largest double.
    for (const char* normal : {R"({"x":0,"y":0,"z":0})", R"({"x":0,"y":1e155,"z":1e155})"}) {
        ordered_json object = ObjectWithASection();
        object["sections"][0]["normal"] = ordered_json::parse(normal);
        objects.emplace_back(normal, Js(object.dump()));
    }
    for (const auto& [description, object] : objects) {
        host.calls.Clear();
        EXPECT_FALSE(BoolOf(CallApi("SelectViewpoint", object))) << description;
        EXPECT_EQ(HostCalls(), std::vector<std::string>()) << description << ": the host heard nothing";
        EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(1)}) << description;
        // Compares the whole projection byte by byte, so a change in any of its fields is caught.
        EXPECT_EQ(std::memcmp(&host.views.projection, &projection, sizeof projection), 0) << description;
        EXPECT_FALSE(host.views.cutPlanesOn) << description;
    }
}

// The reader accepts a zero direction or up vector, unlike a zero section normal. The host then
// turns the camera down, and selection, planes and window must still follow.
TEST_F(ViewpointReaderScript, ADegenerateCameraIsTheHostsToRefuseAndTheRestoreGoesOn)
{
    struct CameraCase {
        const char* description;
        int cameraType;
        const char* direction;
        const char* up;
    };
    // In the first row the target, position plus direction, falls on the position. In the last the
    // direction normalises to (0, 0, 1), the same as up, so their cross product is zero.
    const CameraCase cases[] = {
        {"a perspective camera on its target", 0, R"({"x":0,"y":0,"z":0})", R"({"x":0,"y":0,"z":1})"},
        {"a parallel view without direction", 1, R"({"x":0,"y":0,"z":0})", R"({"x":0,"y":0,"z":1})"},
        {"a parallel view without up", 1, R"({"x":0,"y":1,"z":0})", R"({"x":0,"y":0,"z":0})"},
        {"a parallel view looking up", 1, R"({"x":0,"y":0,"z":2})", R"({"x":0,"y":0,"z":1})"},
    };
    for (const CameraCase& c : cases) {
        AddElements(2);
        host.model.SetSelection({});
        host.views.frontWindow = APIWind_FloorPlanID;
        const API_3DProjectionInfo projection = host.views.projection;
        ordered_json object = ObjectWithASection();
        object["cameraType"] = c.cameraType;
        // A positive factor that suits each kind, so that the camera vectors are the only thing
        // wrong with the row.
        object["cameraFactor"] = c.cameraType == 0 ? 60 : 2;
        object["direction"] = ordered_json::parse(c.direction);
        object["up"] = ordered_json::parse(c.up);
        object["selectedGlobalIds"] = ordered_json::array({Ifc(TestGuid(2))});
        host.calls.Clear();
        // The answer is true because the object could be read; the host's refusal of the camera
        // does not change it.
        EXPECT_TRUE(BoolOf(CallApi("SelectViewpoint", Js(object.dump())))) << c.description;
        EXPECT_TRUE(host.calls.WasCalled("CP3D")) << c.description;
        // The parallel zoom switches the kind to and fro; the camera and the matrix stay.
        EXPECT_EQ(std::memcmp(&host.views.projection.u, &projection.u, sizeof projection.u), 0)
            << c.description << ": the host refused the camera";
        // The rest of the restore goes on.
        EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)}) << c.description;
        EXPECT_TRUE(host.views.cutPlanesOn) << c.description;
        EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID) << c.description;
        // An empty project lets the next row's AddElements(2) start from nothing again.
        host.model.SetProject(Emulator::Project());
    }
}

TEST_F(ViewpointReaderScript, ReadObjectAnswersTrueAndIsRestored)
{
    AddElements(2);
    ordered_json object = ValidObject();
    // The id in the valid object is a made-up one, so a real element's id takes its place and the
    // selection can be checked.
    object["selectedGlobalIds"] = ordered_json::array({Ifc(TestGuid(2))});
    EXPECT_TRUE(BoolOf(CallApi("SelectViewpoint", Js(object.dump()))));
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)});
    EXPECT_EQ(host.views.frontWindow, APIWind_3DModelID);
}

// A malformed object, unlike a refused one, does not answer false: the error reaches the page in
// place of an answer. It must come before the host is asked for a camera or a selection.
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
