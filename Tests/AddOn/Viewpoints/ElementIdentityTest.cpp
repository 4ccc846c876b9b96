// Elements named by IFC GUID: resolution, component texts, names, zoom.
#include "AddOnFixture.hpp"

#include "Viewpoints/ElementIdentity.hpp"

namespace {

using namespace AddOnTesting;
using nlohmann::json;

// Checks how elements are named to the page and found again from those names. The tests fill the
// emulated host through AddElements, adjust single elements through ElementNo, and then either
// call the palette functions directly or go through CallApi as the page does. Expected values are
// built with Ifc and Component and compared as parsed JSON, so member order matters only where the
// raw text itself is compared. The later tests follow resolved elements into zooming, the
// selection report and the full element list, partly with injected host faults.
class ElementIdentityTest : public AddOnTest {};

TEST_F(ElementIdentityTest, IfcGlobalIdRoundTripsThroughTheHost)
{
    AddElements(3);
    for (int n = 1; n <= 3; ++n) {
        const json component = json::parse(DornavelPalette::MakeComponentJSONString(TestGuid(n)).ToUtf8());
        // The fixture's elements are expected to carry the id text "E" plus their number, so n = 2
        // must give the name "E2".
        EXPECT_EQ(component, Component(Ifc(TestGuid(n)), "E" + std::to_string(n))) << "element " << n;
        EXPECT_EQ(GetElementGuidFromIfcGuid(component["ifcGuid"].get<std::string>().c_str()), TestGuid(n))
            << "element " << n;
    }
}

TEST_F(ElementIdentityTest, ExternalIfcIdentifierIsReportedAndResolvedInsteadOfTheOwn)
{
    AddElements(2);
    // Number 900 lies outside the two added elements, so a match on it can only come from the
    // external identifier.
    ElementNo(2).externalIfcId = TestGuid(900);

    const json component = json::parse(DornavelPalette::MakeComponentJSONString(TestGuid(2)).ToUtf8());
    EXPECT_EQ(component["ifcGuid"], Ifc(TestGuid(900)));
    EXPECT_EQ(GetElementGuidFromIfcGuid(Ifc(TestGuid(900)).c_str()), TestGuid(2));
    // The element's own GUID still names it.
    EXPECT_EQ(GetElementGuidFromIfcGuid(Ifc(TestGuid(2)).c_str()), TestGuid(2));
}

TEST_F(ElementIdentityTest, SharedIfcIdentifierResolvesToTheFirstElementCarryingIt)
{
    AddElements(4);
    // The identifier is given to 3, then 2, then 4. Element 2 is neither the first nor the last to
    // receive it, so the expected result follows the element order and not the order of these
    // assignments.
    ElementNo(3).externalIfcId = TestGuid(900);
    ElementNo(2).externalIfcId = TestGuid(900);
    ElementNo(4).externalIfcId = TestGuid(900);

    EXPECT_EQ(GetElementGuidFromIfcGuid(Ifc(TestGuid(900)).c_str()), TestGuid(2));
}

TEST_F(ElementIdentityTest, UnconvertibleOrUnknownTextsResolveToNothing)
{
    AddElements(1);
    // The last text fails on its first character: an IFC GUID packs 128 bits into 22 characters,
    // which leaves two bits for the first one, so it cannot go beyond 3.
    for (const char* text : {"", "not an IFC GUID", "4zzzzzzzzzzzzzzzzzzzzz"})
        EXPECT_EQ(GetElementGuidFromIfcGuid(text), APINULLGuid) << text;
    EXPECT_EQ(GetElementGuidFromIfcGuid(Ifc(TestGuid(77)).c_str()), APINULLGuid) << "valid but no such element";
}

TEST_F(ElementIdentityTest, ResolutionKeepsInputOrderAndDuplicates)
{
    AddElements(3);
    GS::Array<GS::UniString> notFound;
    // Four texts go in, and the unresolved one leaves no gap: 3, "missing", 1, 3 gives the
    // elements 3, 1, 3 and one entry in notFound.
    const GS::Array<API_Guid> found = GetElementsFromJSIfcGuids(
        {Ifc(TestGuid(3)).c_str(), "missing", Ifc(TestGuid(1)).c_str(), Ifc(TestGuid(3)).c_str()}, &notFound);

    EXPECT_EQ(found, (GS::Array<API_Guid>{TestGuid(3), TestGuid(1), TestGuid(3)}));
    EXPECT_EQ(notFound, (GS::Array<GS::UniString>{"missing"}));
}

TEST_F(ElementIdentityTest, ElementWithoutIdTextIsNamedByItsIfcGuid)
{
    AddElements(1);
    // With an empty id text the IFC GUID has to stand in, so both members of the component hold
    // the same text.
    ElementNo(1).id = GS::UniString();
    const json component = json::parse(DornavelPalette::MakeComponentJSONString(TestGuid(1)).ToUtf8());
    EXPECT_EQ(component, Component(Ifc(TestGuid(1)), Ifc(TestGuid(1))));
}

TEST_F(ElementIdentityTest, ComponentTextIsCompactJsonWhateverTheNameHolds)
{
    const GS::UniString text = DornavelPalette::MakeComponentJSONString("0abc", "Wand \"Nord\" \\ Ä\n");
    // One compact object, "ifcGuid" first, the name escaped as a JSON string.
    EXPECT_EQ(text.ToUtf8(), R"({"ifcGuid":"0abc","name":"Wand \"Nord\" \\ Ä\n"})");
    EXPECT_EQ(json::parse(text.ToUtf8()), Component("0abc", "Wand \"Nord\" \\ Ä\n"));
}

TEST_F(ElementIdentityTest, NamesListFoundElementsFirstThenUnknownTextsAsTheirOwnName)
{
    AddElements(2);
    const std::string unknown = Ifc(TestGuid(500));
    // Of the five entries the empty string and the number 7 are dropped. Element 2 moves ahead of
    // the unknown GUID although it was listed after it, and the two unknown texts keep their
    // order.
    const auto result = CallApi("GetElementNames", Js(json::array({unknown, Ifc(TestGuid(2)), "", 7, "junk"}).dump()));
    ASSERT_TRUE(result.ok) << result.error;

    std::vector<json> names;
    // Each item of the answer is itself a JSON text, so it is parsed before the comparison.
    for (const std::string& text : StringItems(result.value))
        names.push_back(json::parse(text));
    EXPECT_EQ(names, (std::vector<json>{Component(Ifc(TestGuid(2)), "E2"), Component(unknown, unknown),
                                        Component("junk", "junk")}));
}

TEST_F(ElementIdentityTest, ZoomHappensOnlyForExactlyOneResolvedElement)
{
    AddElements(2);
    struct Case {
        const char* description;
        json guids;
        bool expected;
    };
    // The third case puts the unresolvable GUID first, which shows that resolved elements are
    // counted and not the GUIDs passed in.
    const Case cases[] = {
        {"no GUID", json::array(), false},
        {"one GUID naming no element", json::array({Ifc(TestGuid(99))}), false},
        {"one resolvable GUID and an unresolvable one", json::array({Ifc(TestGuid(99)), Ifc(TestGuid(2))}), true},
        {"two resolvable GUIDs", json::array({Ifc(TestGuid(1)), Ifc(TestGuid(2))}), false},
    };
    for (const Case& c : cases) {
        // The last zoom target and the call log outlive a case. Without this reset the zoom of the
        // third case would still be seen in the fourth, which expects none.
        host.views.lastZoomedTo.clear();
        host.calls.Clear();
        const auto result = CallApi("ZoomToElement", Js(c.guids.dump()));
        EXPECT_EQ(BoolOf(result), c.expected) << c.description;
        EXPECT_EQ(host.calls.WasCalled("ZTEL"), c.expected) << c.description;
        if (c.expected) {
            EXPECT_EQ(host.views.lastZoomedTo, std::vector<API_Guid>{TestGuid(2)}) << c.description;
        }
    }
}

TEST_F(ElementIdentityTest, RefusedZoomAnswersFalse)
{
    AddElements(1);
    host.calls.InjectFault("ZTEL");
    EXPECT_FALSE(DornavelPalette::ZoomToElement(TestGuid(1)));
    // The same element can be zoomed to once the fault is gone, so the false above came from the
    // host's refusal and not from the element.
    host.calls.ClearFaults();
    EXPECT_TRUE(DornavelPalette::ZoomToElement(TestGuid(1)));
}

TEST_F(ElementIdentityTest, SelectedElementsAreReportedInTheHostsOrder)
{
    AddElements(3);
    ElementNo(3).externalIfcId = TestGuid(900);
    // Element 3 is selected before element 1, against the order of creation, so a report sorted by
    // element would fail.
    host.model.SetSelection({TestGuid(3), TestGuid(1)});

    const auto result = CallApi("GetSelectedElements");
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<json> selected;
    for (const std::string& text : StringItems(result.value))
        selected.push_back(json::parse(text));
    EXPECT_EQ(selected, (std::vector<json>{Component(Ifc(TestGuid(900)), "E3"), Component(Ifc(TestGuid(1)), "E1")}));

    host.model.SetSelection({});
    EXPECT_TRUE(DornavelPalette::GetSelectedElements().IsEmpty());
}

TEST_F(ElementIdentityTest, AllElementRecordsSkipNothingAndKeepTheListOrder)
{
    AddElements(3);
    const GS::Array<API_Element> elements = DornavelPalette::GetElementInfos();
    ASSERT_EQ(elements.GetSize(), 3u);
    // Element numbers start at 1 and the array index at 0, hence the offset.
    for (UIndex i = 0; i < 3; ++i)
        EXPECT_EQ(elements[i].header.guid, TestGuid(int(i) + 1));

    // A failing element list is answered with an empty array, not with a partial one.
    host.calls.InjectFault("ACAPI_Element_GetElemList");
    EXPECT_TRUE(DornavelPalette::GetElementInfos().IsEmpty());
}

}  // namespace
