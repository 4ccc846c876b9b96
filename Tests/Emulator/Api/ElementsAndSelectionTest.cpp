// Elements and the selection through the add-on interface, and the user's selection action.
#include "HostFixture.hpp"

#include <functional>
#include <utility>

namespace {

using HostTesting::TestGuid;

// Sets the guid and nothing else, so a call that gets this record has the guid to find test
// element n by; the other fields keep what default construction gives them.
API_Neig Neig(int n)
{
    API_Neig neig;
    neig.guid = TestGuid(n);
    return neig;
}

// Keeps the order of the numbers, so comparing with Guids({3, 1}) checks the order of a selection
// or list as well as its members.
std::vector<API_Guid> Guids(std::initializer_list<int> numbers)
{
    std::vector<API_Guid> guids;
    for (int n : numbers)
        guids.push_back(TestGuid(n));
    return guids;
}

// The handler is a static function with no test object to write to, so what it receives goes into
// a static vector that the tests of this fixture share.
class ElementsAndSelectionTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // The vector outlives the test object; without this, entries left by an earlier test in
        // the same process would show up in the next one.
        notifications.clear();
    }

    // What the selection handler received: the first record's element, or null.
    static std::vector<API_Guid> notifications;
    // Adds one entry for each call. A null record becomes APINULLGuid, so being told of an empty
    // selection stays different from not being called.
    static GSErrCode RecordSelection(const API_Neig* neig)
    {
        notifications.push_back(neig == nullptr ? APINULLGuid : neig->guid);
        return NoError;
    }
};

std::vector<API_Guid> ElementsAndSelectionTest::notifications;

TEST_F(ElementsAndSelectionTest, SelectAddsInOrderWithoutDuplicatesAndRemoves)
{
    AddElements(4);
    // The steps build on each other: each starts from the selection the step before it left, so
    // they cannot be reordered or run alone without new expected lists.
    struct Step {
        const char* description;
        std::vector<int> neigs;
        bool add;
        std::vector<API_Guid> expected;
    };
    // Traced: 3 and 1 are added to nothing. Then 1 is already selected and 99 is not in the
    // project, so 2 alone is appended, giving 3, 1, 2. Removing 1 and 4 takes out 1, and 4, which
    // was not selected, changes nothing: 3, 2 remain.
    const Step steps[] = {
        {"adds in the given order", {3, 1}, true, Guids({3, 1})},
        {"skips what is selected and what does not exist", {1, 99, 2}, true, Guids({3, 1, 2})},
        {"removes, keeping the order of the rest", {1, 4}, false, Guids({3, 2})},
    };
    for (const Step& step : steps) {
        GS::Array<API_Neig> neigs;
        for (int n : step.neigs)
            neigs.Push(Neig(n));
        // Success is expected for the steps that name 99 or the unselected 4 too: such records are
        // skipped and do not fail the call.
        EXPECT_EQ(ACAPI_Element_Select(neigs, step.add), NoError) << step.description;
        // Reads the model directly, so this check does not depend on ACAPI_Selection_Get, which
        // has its own test.
        EXPECT_EQ(host.model.GetSelection(), step.expected) << step.description;
    }
    EXPECT_EQ(ACAPI_Element_DeselectAll(), NoError);
    EXPECT_TRUE(host.model.GetSelection().empty());
}

TEST_F(ElementsAndSelectionTest, OnlyTheUserActionFiresTheSelectionNotification)
{
    AddElements(3);
    // Must succeed before the rest means anything: with no handler installed, the check for an
    // empty vector below would pass for the wrong reason.
    ASSERT_EQ(ACAPI_Notify_CatchSelectionChange(RecordSelection), NoError);
    // Both calls change the selection while the handler is installed, so the vector staying empty
    // shows that changes made through the interface do not notify.
    ACAPI_Element_Select({Neig(1)}, true);
    ACAPI_Element_DeselectAll();
    EXPECT_TRUE(notifications.empty());

    // The user's action passes the first record of the new selection: selecting 2 and 3 reports 2.
    // Selecting nothing passes null, stored as APINULLGuid. Two actions give two entries, however
    // many elements were selected.
    host.UserSelect(Guids({2, 3}));
    host.UserSelect({});
    EXPECT_EQ(notifications, (std::vector<API_Guid>{TestGuid(2), APINULLGuid}));
    // The user's action replaces the selection where ACAPI_Element_Select adds to it, so the empty
    // list left nothing of 2 and 3.
    EXPECT_TRUE(host.model.GetSelection().empty());
}

TEST_F(ElementsAndSelectionTest, SelectionGetReportsTheRecordsAndHandsOutAMarqueeHandle)
{
    AddElements(3);
    // The order is the reverse of the project's, so the checks on neigs tell selection order from
    // project order.
    host.model.SetSelection(Guids({2, 1}));
    API_SelectionInfo info;
    GS::Array<API_Neig> neigs;
    // With 0 as the last argument both records come back, so 0 does not cut the list down to
    // nothing.
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, false, false, 0), NoError);
    EXPECT_EQ(info.typeID, API_SelElems);
    EXPECT_EQ(info.sel_nElem, 2);
    ASSERT_EQ(neigs.GetSize(), 2u);
    EXPECT_EQ(neigs[0].guid, TestGuid(2));
    EXPECT_EQ(neigs[1].guid, TestGuid(1));
    ASSERT_NE(info.marquee.coords, nullptr);
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart + 1) << "the caller must release the marquee";
    // The field has the type of a coordinate pointer but holds a handle. The cast back is needed
    // because BMKillHandle takes the address of a GSHandle; the live count then returns to its
    // starting value.
    GSHandle marquee = reinterpret_cast<GSHandle>(info.marquee.coords);
    BMKillHandle(&marquee);
    EXPECT_EQ(Emulator::LiveHandleCount(), handlesAtStart);

    // info and neigs still hold the first answer, so the second call has to overwrite the type and
    // the count and empty the list of its two records.
    host.model.SetSelection({});
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, false, false, 0), NoError);
    EXPECT_EQ(info.typeID, API_SelEmpty);
    EXPECT_EQ(info.sel_nElem, 0);
    EXPECT_TRUE(neigs.IsEmpty());
    // The empty read is followed by the same release, so a caller can treat both answers alike and
    // need not look at typeID first.
    marquee = reinterpret_cast<GSHandle>(info.marquee.coords);
    BMKillHandle(&marquee);
}

TEST_F(ElementsAndSelectionTest, ElementListsByTypeAndFilter)
{
    AddElement(1, "W1", API_WallID);
    // AddElement returns a reference to the stored element, so the flag lands in the project.
    // Element 2 is the one hidden in 3D, which is what tells the filtered lists from the
    // unfiltered ones.
    AddElement(2, "C1", API_ColumnID).shownIn3D = false;
    AddElement(3, "W2", API_WallID);
    struct Case {
        const char* description;
        API_ElemTypeID type;
        GSFlags filter;
        std::vector<API_Guid> expected;
    };
    // API_ZombieElemID stands for no restriction by type. Type and filter must both hold: the
    // single column is hidden in 3D, so asking for columns shown in 3D gives an empty list, and
    // that still counts as success.
    const Case cases[] = {
        {"all types in project order", API_ZombieElemID, APIFilt_None, Guids({1, 2, 3})},
        {"walls only", API_WallID, APIFilt_None, Guids({1, 3})},
        {"shown in 3D", API_ZombieElemID, APIFilt_In3D, Guids({1, 3})},
        {"columns shown in 3D", API_ColumnID, APIFilt_In3D, {}},
    };
    for (const Case& c : cases) {
        GS::Array<API_Guid> list{TestGuid(77)};  // stale content is replaced
        EXPECT_EQ(ACAPI_Element_GetElemList(c.type, &list, c.filter), NoError) << c.description;
        EXPECT_EQ(list.AsVector(), c.expected) << c.description;
    }
    // The filter call uses the same rule on one element. Element 2 fails APIFilt_In3D and passes
    // APIFilt_None, while 99 fails even APIFilt_None, because an element must exist to pass.
    EXPECT_TRUE(ACAPI_Element_Filter(TestGuid(1), APIFilt_In3D));
    EXPECT_FALSE(ACAPI_Element_Filter(TestGuid(2), APIFilt_In3D));
    EXPECT_TRUE(ACAPI_Element_Filter(TestGuid(2), APIFilt_None));
    EXPECT_FALSE(ACAPI_Element_Filter(TestGuid(99), APIFilt_None));
}

TEST_F(ElementsAndSelectionTest, HeadersAnd3DInformationOfKnownElementsOnly)
{
    // The six bounds all differ, so a mix-up of axes, or of minimum and maximum, would show in the
    // xMin and zMax checks below.
    AddElement(1, "C1", API_ColumnID).box = API_Box3D{-1, -2, -3, 4, 5, 6};
    AddElement(2).has3D = false;

    API_Element element;
    // The guid is the input and the call fills in the rest; that typeID comes out as a column
    // shows the header was looked up.
    element.header.guid = TestGuid(1);
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    EXPECT_EQ(element.header.typeID, API_ColumnID);
    EXPECT_EQ(element.header.guid, TestGuid(1));

    API_Elem_Head header;
    header.guid = TestGuid(99);
    EXPECT_NE(ACAPI_Element_GetHeader(&header), NoError);
    // The header still carries guid 99 and the target is null as well; what is asked for is an
    // error, whichever of the two causes it.
    EXPECT_NE(ACAPI_Element_Get3DInfo(header, nullptr), NoError);

    API_ElemInfo3D info;
    header.guid = TestGuid(1);
    ASSERT_EQ(ACAPI_Element_Get3DInfo(header, &info), NoError);
    EXPECT_EQ(info.bounds.xMin, -1.0);
    EXPECT_EQ(info.bounds.zMax, 6.0);
    // Element 2 is in the project, so this failure comes from has3D being false and not from a
    // failed search as with 99.
    header.guid = TestGuid(2);
    EXPECT_NE(ACAPI_Element_Get3DInfo(header, &info), NoError) << "no 3D information";
}

TEST_F(ElementsAndSelectionTest, IfcIdentifiersOwnAndExternal)
{
    AddElement(1);
    // Elements 2 and 3 share an external identifier on purpose: a search by identifier has to
    // return a list, since one identifier can match several elements.
    AddElement(2).externalIfcId = TestGuid(50);
    AddElement(3).externalIfcId = TestGuid(50);
    AddElement(4).externalIfcId = TestGuid(1);  // clashes with element 1's own id

    // Both start as a guid that is neither expected answer. That external ends as APINULLGuid
    // therefore shows the call writes it even when the element has no external identifier.
    API_Guid own = TestGuid(7);
    API_Guid external = TestGuid(7);
    ASSERT_EQ(ACAPI_Element_GetIFCIdentifier(TestGuid(1), own, external), NoError);
    EXPECT_EQ(own, TestGuid(1));
    EXPECT_EQ(external, APINULLGuid);
    ASSERT_EQ(ACAPI_Element_GetIFCIdentifier(TestGuid(2), own, external), NoError);
    EXPECT_EQ(own, TestGuid(2));
    EXPECT_EQ(external, TestGuid(50));
    EXPECT_NE(ACAPI_Element_GetIFCIdentifier(TestGuid(99), own, external), NoError);

    GS::Array<API_Guid> list;
    // The search matches an element's own identifier as well as its external one. 50 finds 2 and 3
    // by their external ones; 1 finds element 1 by its own and element 4 by its external one. 99
    // matches nothing, which gives success with an emptied list.
    ASSERT_EQ(ACAPI_Element_GetElemListByIFCIdentifier(API_ZombieElemID, TestGuid(50), &list), NoError);
    EXPECT_EQ(list.AsVector(), Guids({2, 3}));
    ASSERT_EQ(ACAPI_Element_GetElemListByIFCIdentifier(API_ZombieElemID, TestGuid(1), &list), NoError);
    EXPECT_EQ(list.AsVector(), Guids({1, 4}));
    ASSERT_EQ(ACAPI_Element_GetElemListByIFCIdentifier(API_ZombieElemID, TestGuid(99), &list), NoError);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ElementsAndSelectionTest, ElementIdTextsAndIfcGuidConversion)
{
    AddElement(1, "Wall-01");
    API_Guid guid = TestGuid(1);
    GS::UniString id;
    ASSERT_EQ(ACAPI_Database(APIDb_GetElementInfoStringID, &guid, &id), NoError);
    EXPECT_EQ(id.ToUtf8(), "Wall-01");
    API_Guid unknown = TestGuid(99);
    // Starts with a text so that the check after the failed call can show the target was left
    // alone.
    GS::UniString untouched("kept");
    EXPECT_NE(ACAPI_Database(APIDb_GetElementInfoStringID, &unknown, &untouched), NoError);
    EXPECT_EQ(untouched.ToUtf8(), "kept");

    GS::UniString ifcGuid;
    // The function code decides what the two untyped pointers mean: here the guid goes in and the
    // text comes out, and in the reverse call below the text is first. Swapped arguments would
    // still compile.
    ASSERT_EQ(ACAPI_Goodies(APIAny_APIGuidToIFCGuidID, &guid, &ifcGuid), NoError);
    EXPECT_EQ(ifcGuid.ToUtf8(), Emulator::IfcGuidFromGuid(guid));
    API_Guid back;
    ASSERT_EQ(ACAPI_Goodies(APIAny_IFCGuidToAPIGuidID, &ifcGuid, &back), NoError);
    EXPECT_EQ(back, guid);

    // An IFC GUID text has 22 characters of 6 bits, 132 bits for a guid of 128, so its first
    // character can carry no more than 2 bits and must be 0 to 3; a leading 4 is too large. The
    // last text has 23 characters.
    for (const char* bad : {"", "too short", "4zzzzzzzzzzzzzzzzzzzzz", "0123456789012345678901x"}) {
        GS::UniString text(bad);
        // A valid guid is put in first, so a conversion that fails halfway and writes part of its
        // result would be noticed.
        API_Guid converted = TestGuid(5);
        EXPECT_NE(ACAPI_Goodies(APIAny_IFCGuidToAPIGuidID, &text, &converted), NoError) << bad;
        EXPECT_EQ(converted, TestGuid(5)) << bad;
    }
}

TEST_F(ElementsAndSelectionTest, ResolveElementAcceptsGuidTextsAndIfcGuids)
{
    AddElement(1);
    AddElement(2).externalIfcId = TestGuid(60);
    API_Guid found;
    EXPECT_TRUE(host.model.ResolveElement(APIGuidToString(TestGuid(1)).ToUtf8(), &found));
    EXPECT_EQ(found, TestGuid(1));
    // No element has 60 as its own guid. Element 2 is found through its external identifier, and
    // what comes back is its own guid, the one the other calls expect.
    EXPECT_TRUE(host.model.ResolveElement(Emulator::IfcGuidFromGuid(TestGuid(60)), &found));
    EXPECT_EQ(found, TestGuid(2));
    // A well-formed guid that is not in the project and a text that is no identifier at all get
    // the same answer, false.
    EXPECT_FALSE(host.model.ResolveElement(APIGuidToString(TestGuid(99)).ToUtf8(), &found));
    EXPECT_FALSE(host.model.ResolveElement("nonsense", &found));
}

// Reading elements never counts as changing them: every read of the add-on interface leaves the
// project's lookups built as they are, so a thousand reads cost a thousand lookups and not a
// thousand index builds (a restore of a large selection reads every selected element).
TEST_F(ElementsAndSelectionTest, ReadingElementsNeverBuildsTheLookupsAgain)
{
    AddElements(40);
    // Gives one element an external identifier, so the reads by IFC identifier run on a project
    // that has both kinds.
    host.model.GetProject().elements[7].externalIfcId = TestGuid(500);
    // std::as_const picks the const overload of GetProject, so the test itself looks at the
    // project as a reader and not as someone about to change it.
    const Emulator::Project& project = std::as_const(host.model).GetProject();
    // This lookup comes before the count is taken, so a first build that waits until it is needed
    // falls here and is not blamed on the first row of the table.
    ASSERT_NE(project.Find(TestGuid(1)), nullptr);
    const std::uint64_t built = project.IndexBuilds();

    struct Read {
        const char* description;
        // The guid is passed by value: some of the calls take a pointer to it that is not const,
        // and they get the address of this copy and not of the project's element.
        std::function<void(API_Guid guid)> read;
    };
    const Read reads[] = {
        {"ACAPI_Element_Get",
         [](API_Guid guid) {
             API_Element element;
             element.header.guid = guid;
             EXPECT_EQ(ACAPI_Element_Get(&element), NoError);
         }},
        {"ACAPI_Element_GetHeader",
         [](API_Guid guid) {
             API_Elem_Head header;
             header.guid = guid;
             EXPECT_EQ(ACAPI_Element_GetHeader(&header), NoError);
         }},
        {"ACAPI_Element_Get3DInfo",
         [](API_Guid guid) {
             API_Elem_Head header;
             header.guid = guid;
             API_ElemInfo3D info;
             EXPECT_EQ(ACAPI_Element_Get3DInfo(header, &info), NoError);
         }},
        {"ACAPI_Element_Filter", [](API_Guid guid) { EXPECT_TRUE(ACAPI_Element_Filter(guid, APIFilt_In3D)); }},
        {"ACAPI_Element_GetElemList",
         [](API_Guid) {
             // The guid is not used; the whole list is read again for each of the 40 elements,
             // which is the repetition that would make rebuilding costly.
             GS::Array<API_Guid> list;
             EXPECT_EQ(ACAPI_Element_GetElemList(API_ZombieElemID, &list, APIFilt_In3D), NoError);
         }},
        {"ACAPI_Element_GetIFCIdentifier",
         [](API_Guid guid) {
             API_Guid own, external;
             EXPECT_EQ(ACAPI_Element_GetIFCIdentifier(guid, own, external), NoError);
         }},
        {"ACAPI_Element_GetElemListByIFCIdentifier",
         [](API_Guid guid) {
             GS::Array<API_Guid> list;
             EXPECT_EQ(ACAPI_Element_GetElemListByIFCIdentifier(API_ZombieElemID, guid, &list), NoError);
         }},
        {"the element's ID text",
         [](API_Guid guid) {
             GS::UniString text;
             EXPECT_EQ(ACAPI_Database(APIDb_GetElementInfoStringID, &guid, &text), NoError);
         }},
        {"selecting and reading the selection",
         [](API_Guid guid) {
             API_Neig neig;
             neig.guid = guid;
             // Selecting and removing again leaves the selection as it was, so each turn works on
             // one element. The marquee handle is released in between, since otherwise 40 turns
             // would leave 40 handles behind.
             EXPECT_EQ(ACAPI_Element_Select({neig}, true), NoError);
             API_SelectionInfo info;
             GS::Array<API_Neig> neigs;
             EXPECT_EQ(ACAPI_Selection_Get(&info, &neigs, false), NoError);
             GSHandle marquee = reinterpret_cast<GSHandle>(info.marquee.coords);
             BMKillHandle(&marquee);
             EXPECT_EQ(ACAPI_Element_Select({neig}, false), NoError);
         }},
        {"showing the selection and everything in 3D",
         [](API_Guid guid) {
             API_Neig neig;
             neig.guid = guid;
             ACAPI_Element_Select({neig}, true);
             EXPECT_EQ(ACAPI_Automate(APIDo_ShowSelectionIn3DID), NoError);
             EXPECT_EQ(ACAPI_Automate(APIDo_ShowAllIn3DID), NoError);
             ACAPI_Element_DeselectAll();
         }},
        {"zooming to the element",
         [](API_Guid guid) {
             GS::Array<API_Guid> guids;
             guids.Push(guid);
             EXPECT_EQ(ACAPI_Automate(APIDo_ZoomToElementsID, &guids), NoError);
         }},
        {"the user selecting it by its text",
         [this](API_Guid guid) {
             // Works from the text form, so decoding the IFC GUID and the search that follows are
             // both part of the measured read.
             API_Guid found;
             EXPECT_TRUE(host.model.ResolveElement(Emulator::IfcGuidFromGuid(guid), &found));
         }},
    };
    // Twelve kinds of read on 40 elements make 480 turns against one count. That count is not
    // taken again between rows, so after a build the later rows fail too, and the first row
    // reported is the one to look at.
    for (const Read& r : reads) {
        // The loop walks the project's own vector while the calls run, so a read added to the
        // table must not add or remove elements, or the iteration would break.
        for (const Emulator::Element& element : project.elements)
            r.read(element.guid);
        EXPECT_EQ(project.IndexBuilds(), built) << r.description << " built the lookups again";
    }
}

}  // namespace
