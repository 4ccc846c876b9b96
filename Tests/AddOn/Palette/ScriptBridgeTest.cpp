// DORNAPI as the page sees it: its functions in order, the arguments they take, what they answer,
// and the functions that this build does not offer yet.
#include "AddOnFixture.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using namespace AddOnTesting;
using HostTesting::TestGuid;
using nlohmann::json;

// The order counts: the names are compared as a sequence, so a function that is moved, renamed or
// inserted between these fails the test.
const char* const ExpectedFunctions[] = {
    "GetResourceFolder",  "HighlightElements",     "ZoomToElement",         "GetElementNames",
    "AlertAPI",           "SelectViewpoint",       "GetSelectedElements",   "AddComponent",
    "AddViewpoint",       "ImportIfcModel",        "RegisterIfcFileName",   "RequestFileName",
    "GetIfcFile",         "GetApplicationInfo",    "ImportIfcFiles",        "OpenIfcModels",
    "ExportIFCModel",     "GetIfcDocuments",       "Create2dPlan",          "Export2dPlan",
    "ExportSnapshot",     "GetExportHistory",      "SaveExportHistoryData", "GetPlanDocuments",
    "OpenMappingFile",    "SetNewPropertyName",    "GetPublishSetHeaders",  "GetPublishSetItems",
    "HandlePublishSets",  "CompleteExportPublish", "PreparePublishDocs",    "GetPublishHistory",
    "SavePublishHistory", "SetPublishHistory",     "GetPublishItems",
};

// Appended after the 35 the page has always had.
const char* const BcfFunctions[] = {"OpenBcfFile", "SaveBcfFile", "GetBcfViewpoint", "SelectBcfViewpoint"};

// The page names elements by IFC GUID and the host by API_Guid; this gives the page's form of test
// element n.
std::string Ifc(int n)
{
    return Emulator::IfcGuidFromGuid(TestGuid(n));
}

class ScriptBridgeTest : public AddOnTest {
protected:
    // Whether the page hears of the next selection change ("UpdateSelectedElements()"): the
    // component flag as the page meets it.
    bool PageHearsOfSelection()
    {
        // The mark is taken before the selection changes, so call-backs from earlier steps of a
        // test are left out.
        const std::size_t mark = CallBackMark();
        host.UserSelect({});
        const std::vector<std::string> sent = CallBacksSince(mark);
        EXPECT_LE(sent.size(), 1u) << "one call-back per change";
        // The whole list is compared: no call-back, a different one or more than one all give
        // false.
        return sent == std::vector<std::string>{"UpdateSelectedElements()"};
    }

    // The registered IFC file name as the page meets it: the name of the file in the resource
    // folder that the page's IFC text is written under ("ImportIfcModel"); empty when none is.
    std::string RegisteredFileName()
    {
        const std::filesystem::path folder =
            std::filesystem::path(dataRoot->Path()) / "Dornavel" / "ArchiCAD" / "resources";
        // Files of earlier calls are removed first, so that a name found afterwards comes from the
        // import below.
        std::filesystem::remove_all(folder);
        CallApi("ImportIfcModel", Js(R"("ISO-10303-21;")"));
        std::vector<std::string> names;
        // With no name registered the folder may not come back after its removal, and iterating a
        // missing folder would throw.
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        // ASSERT cannot be used in a function that returns a value, so after a failure here the
        // first name is still returned.
        EXPECT_LE(names.size(), 1u);
        return names.empty() ? std::string() : names.front();
    }
};

TEST_F(ScriptBridgeTest, ObjectOffersTheThirtyFiveFunctionsInOrderThenTheBcfOnes)
{
    ASSERT_NE(Page(), nullptr);
    GS::Ref<DG::JSObject> object;
    // The page may hold several objects; the one wanted is found by its name. If it is missing,
    // object stays null and the ASSERT below ends the test before it is dereferenced.
    for (const GS::Ref<DG::JSObject>& registered : Page()->GetObjects()) {
        if (registered->GetName() == "DORNAPI")
            object = registered;
    }
    ASSERT_NE(object, nullptr) << "DORNAPI is registered";
    std::vector<std::string> names;
    for (const GS::Ref<DG::JSFunction>& function : object->GetFunctions())
        names.push_back(function->GetName().ToUtf8());
    std::vector<std::string> expected(std::begin(ExpectedFunctions), std::end(ExpectedFunctions));
    // Checks the test's own list, so that an entry lost here is told apart from a function lost in
    // the add-on.
    EXPECT_EQ(expected.size(), 35u);
    expected.insert(expected.end(), std::begin(BcfFunctions), std::end(BcfFunctions));
    EXPECT_EQ(names, expected);
}

TEST_F(ScriptBridgeTest, PaletteLoadsTheWebApplicationWithoutContextMenu)
{
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->GetURL().ToUtf8(), TestWebAppURL);
    EXPECT_FALSE(Page()->IsContextMenuEnabled());
}

TEST_F(ScriptBridgeTest, ApplicationInfoHasFourFieldsInTheHostLanguage)
{
    struct Case {
        const char* description;
        const char* language;
        bool fault;
        const char* expected;
    };
    // The language code goes in front of this tail, and the service address gets a slash. The
    // German answer is "de," followed by the address and "/,0.44.0.58128,23".
    const std::string tail = std::string(",") + TestServiceBaseURL + "/,0.44.0.58128,23";
    // German is the one language here with its own code; others fall back to "en". The last row
    // keeps GER and makes the query fail, so its "en" can come from the failure alone.
    const Case cases[] = {
        {"German host", "GER", false, "de"},
        {"English host", "ENG", false, "en"},
        {"other language", "FRA", false, "en"},
        {"host cannot tell its language", "GER", true, "en"},
    };
    for (const Case& c : cases) {
        // Faults last until they are cleared, so each row starts without those of the row before.
        host.calls.ClearFaults();
        host.environment.SetLanguage(c.language);
        if (c.fault)
            host.calls.InjectFault("APPL");
        // The parentheses are needed: "string:" + c.expected would add two pointers, which does
        // not compile.
        EXPECT_EQ(Describe(CallApi("GetApplicationInfo")), "string:" + (c.expected + tail)) << c.description;
    }
}

TEST_F(ScriptBridgeTest, AlertShowsThePageTextWithOneOKButton)
{
    struct Case {
        const char* description;
        DG::JSBaseRef argument;
        const char* text;
    };
    // A value that is no text does not stop the alert: it is shown empty and the call still
    // answers true. Arrays and objects are treated differently, as the next test shows.
    const Case cases[] = {
        {"text", Js(R"("Model uploaded.")"), "Model uploaded."},
        {"number shows an empty alert", Js("12"), ""},
        {"no argument shows an empty alert", DG::JSBaseRef(), ""},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that a count of one means exactly one alert from this call.
        host.ui.alerts.clear();
        EXPECT_EQ(Describe(CallApi("AlertAPI", c.argument)), "bool:true") << c.description;
        ASSERT_EQ(host.ui.alerts.size(), 1u) << c.description;
        EXPECT_EQ(host.ui.alerts[0].largeText.ToUtf8(), c.text) << c.description;
        EXPECT_TRUE(host.ui.alerts[0].smallText.IsEmpty()) << c.description;
        EXPECT_TRUE(host.ui.alerts[0].buttons == GS::Array<GS::UniString>{"OK"}) << c.description;
    }
}

TEST_F(ScriptBridgeTest, StructureWhereATextBelongsEndsTheCallWithoutEffect)
{
    struct Case {
        const char* function;
        const char* argument;
    };
    // The shapes are wrong in both directions: an array or object where one text belongs, an
    // object or a nested array where a list of texts belongs, and a bare text in place of a list.
    const Case cases[] = {
        {"AlertAPI", R"(["a"])"},
        {"RegisterIfcFileName", R"({"name": "a"})"},
        {"HighlightElements", R"({"0": "a"})"},
        {"HighlightElements", R"([["a"]])"},
        {"GetElementNames", R"("a")"},
    };
    AddElements(2);
    // Element 2 is selected beforehand so that a HighlightElements call that cleared or changed
    // the selection before failing would show at the end. The file name registered next does the
    // same for RegisterIfcFileName.
    host.model.SetSelection({TestGuid(2)});
    ASSERT_TRUE(BoolOf(CallApi("RegisterIfcFileName", Js(R"("kept.ifc")"))));
    for (const Case& c : cases) {
        // The log is emptied for each row, so any entry found below was made by this call.
        host.calls.Clear();
        // The page gets an error here, not a false or empty answer as for simple values of the
        // wrong type.
        EXPECT_EQ(Describe(CallApi(c.function, Js(c.argument))), "error:Bad cast.") << c.function << c.argument;
        EXPECT_TRUE(HostCalls().empty()) << c.function << c.argument << " reached the host";
    }
    EXPECT_TRUE(host.ui.alerts.empty());
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(2)});
    // Last: writing the name's file opens it in the host.
    EXPECT_EQ(RegisteredFileName(), "kept.ifc");
}

TEST_F(ScriptBridgeTest, AddComponentSetsTheFlagOnlyFromABoolean)
{
    struct Case {
        const char* description;
        DG::JSBaseRef argument;
        bool flagBefore;
        bool flagAfter;
    };
    // Where the flag must stay, its earlier value is chosen to expose a wrong conversion: a number
    // or a missing argument read as false would clear a set flag, and the text "true" read as a
    // boolean would set a clear one.
    const Case cases[] = {
        {"true sets", Js("true"), false, true},
        {"false clears", Js("false"), true, false},
        {"a number keeps it set", Js("1"), true, true},
        {"a text keeps it clear", Js(R"("true")"), false, false},
        {"no argument keeps it set", DG::JSBaseRef(), true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BoolOf(CallApi("AddComponent", Js(c.flagBefore ? "true" : "false")))) << c.description;
        // The answer is true even when the argument is ignored, so the page cannot tell from it
        // whether the flag changed.
        EXPECT_EQ(Describe(CallApi("AddComponent", c.argument)), "bool:true") << c.description;
        EXPECT_EQ(PageHearsOfSelection(), c.flagAfter) << c.description;
    }
}

TEST_F(ScriptBridgeTest, RegisteredFileNameIsTheTextOrEmpty)
{
    EXPECT_EQ(Describe(CallApi("RegisterIfcFileName", Js(R"("house.ifc")"))), "bool:true");
    EXPECT_EQ(RegisteredFileName(), "house.ifc");
    // Unlike AddComponent, which keeps its flag, this call replaces the stored name: 7 converts to
    // the empty text and "house.ifc" is gone.
    EXPECT_EQ(Describe(CallApi("RegisterIfcFileName", Js("7"))), "bool:true");
    EXPECT_EQ(RegisteredFileName(), "") << "a non-string empties the name";
}

TEST_F(ScriptBridgeTest, DocumentsAreTheStoredUploadAnswers)
{
    // Before any upload has ended the answer is an empty text and no error.
    EXPECT_EQ(Describe(CallApi("GetIfcDocuments")), "string:");
    EXPECT_EQ(Describe(CallApi("GetPlanDocuments")), "string:");
    // As the uploads end.
    Palette().CompleteExportModel(R"({"id":"model"})");
    Palette().CompleteExportPlan(R"({"id":"plan"})");
    // The two answers have different ids, so a mix-up of the model's and the plan's would show.
    // Each comes back as the same text that was stored.
    EXPECT_EQ(Describe(CallApi("GetIfcDocuments")), R"(string:{"id":"model"})");
    EXPECT_EQ(Describe(CallApi("GetPlanDocuments")), R"(string:{"id":"plan"})");
}

TEST_F(ScriptBridgeTest, ResourceFolderIsCreatedAndHandedOver)
{
    const std::string expected =
        (std::filesystem::path(dataRoot->Path()) / "Dornavel" / "ArchiCAD" / "resources").string();
    EXPECT_EQ(Describe(CallApi("GetResourceFolder")), "string:" + expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // The folder made by the first call still exists, so the empty answer shows that its location
    // is asked of the host again and not remembered.
    host.calls.InjectFault("GSPF");
    EXPECT_EQ(Describe(CallApi("GetResourceFolder")), "string:");
}

TEST_F(ScriptBridgeTest, PlanIsRefusedIn3DAndWithoutAnIntegerType)
{
    struct Case {
        const char* description;
        API_WindowTypeID front;
        const char* language;
        DG::JSBaseRef argument;
        std::vector<std::string> alerts;
    };
    // One cause of refusal per row: the 3D rows pass the valid type 1, so the window must be the
    // reason, and the floor plan rows have a valid window, so the argument must be. The 3D message
    // follows the host's language, the other does not.
    const Case cases[] = {
        {"3D window", APIWind_3DModelID, "ENG", Js("1"), {"Current view isn't 2D view."}},
        {"3D window on a German host",
         APIWind_3DModelID,
         "GER",
         Js("1"),
         {"Die aktuelle Ansicht ist keine 2D Ansicht."}},
        {"a double is no plan type", APIWind_FloorPlanID, "ENG", Js("1.5"), {"Can't create a 2D Plan."}},
        {"a text is no plan type", APIWind_FloorPlanID, "ENG", Js(R"("1")"), {"Can't create a 2D Plan."}},
        {"the failure text is English only", APIWind_FloorPlanID, "GER", DG::JSBaseRef(), {"Can't create a 2D Plan."}},
    };
    for (const Case& c : cases) {
        host.ui.alerts.clear();
        host.views.frontWindow = c.front;
        host.environment.SetLanguage(c.language);
        EXPECT_EQ(Describe(CallApi("Create2dPlan", c.argument)), "string:") << c.description;
        // Comparing the whole list also shows that a refusal raises a single alert.
        EXPECT_EQ(AlertTexts(), c.alerts) << c.description;
        // The call log is not emptied between rows, so this covers the rows before as well.
        EXPECT_FALSE(host.calls.WasCalled("SAVE")) << c.description << ": no plan is saved";
    }
}

TEST_F(ScriptBridgeTest, ElementFunctionsReachTheElementOperations)
{
    AddElements(3);
    // Element 3 starts out selected, so that the highlight below must replace the selection and
    // not add to it.
    host.model.SetSelection({TestGuid(3)});

    EXPECT_EQ(Describe(CallApi("ZoomToElement", Js(json::array({Ifc(2)}).dump()))), "bool:true");
    EXPECT_EQ(host.views.lastZoomedTo, std::vector<API_Guid>{TestGuid(2)});
    EXPECT_EQ(Describe(CallApi("ZoomToElement", Js(json::array({Ifc(1), Ifc(2)}).dump()))), "bool:false")
        << "two elements are no zoom target";
    // An identifier that matches no element gives false, not an error.
    EXPECT_EQ(Describe(CallApi("ZoomToElement", Js(R"(["unknown"])"))), "bool:false");

    // The empty text and the number 5 name no element and are passed over; element 1 is still
    // selected and the answer is true.
    EXPECT_EQ(Describe(CallApi("HighlightElements", Js(json::array({"", Ifc(1), 5}).dump()))), "bool:true");
    EXPECT_EQ(host.model.GetSelection(), std::vector<API_Guid>{TestGuid(1)});

    const CallResult names = CallApi("GetElementNames", Js(json::array({Ifc(2)}).dump()));
    const json second = {{"ifcGuid", Ifc(2)}, {"name", "E2"}};
    EXPECT_EQ(Describe(names), "array[" + second.dump() + "]");
    // Depends on the highlight above: the selection is now element 1, no longer the 3 set at the
    // start.
    const CallResult selected = CallApi("GetSelectedElements");
    const json first = {{"ifcGuid", Ifc(1)}, {"name", "E1"}};
    EXPECT_EQ(Describe(selected), "array[" + first.dump() + "]");
}

TEST_F(ScriptBridgeTest, ViewpointFunctionsReachTheViewpointOperations)
{
    AddElements(2);
    // A viewpoint goes with an uploaded snapshot.
    Palette().InsertViewpoint("image-1");  // as the snapshot upload ends
    const CallResult viewpoint = CallApi("AddViewpoint");
    ASSERT_TRUE(viewpoint.ok) << viewpoint.error;
    // Describe puts the kind of the value before its text; the prefix is cut off to leave the
    // JSON.
    const std::string text = Describe(viewpoint).substr(std::string("string:").size());
    // With exceptions switched off, a text that is not JSON gives a discarded value, which is no
    // object, so the ASSERT below can print the text.
    const json parsed = json::parse(text, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << text;
    // Looks for the image anywhere in the text, so the test does not depend on the field that
    // holds it.
    EXPECT_NE(text.find("image-1"), std::string::npos) << text;

    // A null and a missing argument both answer false; neither ends the call with an error.
    EXPECT_EQ(Describe(CallApi("SelectViewpoint", Js("null"))), "bool:false") << "nothing to read";
    EXPECT_EQ(Describe(CallApi("SelectViewpoint")), "bool:false") << "no argument";
}

}  // namespace
