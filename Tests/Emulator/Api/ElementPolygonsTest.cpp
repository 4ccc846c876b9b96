// Polygon elements (slabs, roofs, zones): created only with their polygon in the memo as the
// record counts it, kept as given, and handed out again by the memo reading.
#include "HostFixture.hpp"

#include "Frameworks/MemoryHandles.hpp"

#include <functional>
#include <vector>

namespace {

using HostTesting::TestGuid;

// Builds polygon memos by hand, creates elements from them in undoable commands, and compares what
// the host keeps and what it hands back. PolygonMemo fills a memo and the matching counts of a
// record from one outline, so a test starts from a valid pair and may then spoil one detail. The
// other tests follow a polygon through creation, reading and a second creation, or read memos of
// elements that were added without one. Handles in a memo belong to whoever holds it and must be
// disposed of.
const std::vector<API_Coord> LShape = {{0, 0}, {6, 0}, {6, 1.5}, {2, 1.5}, {2, 4}, {0, 4}};

// A memo of host handles holding `outline` as the host hands polygons out: from index 1, the
// first point repeated at the end; and the record's counts of it.
struct PolygonMemo {
    // Writes the counts into the record's polygon as well, so it must run before the record is
    // used. The outline needs at least one point, since its first is repeated at the end.
    explicit PolygonMemo(const std::vector<API_Coord>& outline, API_Polygon* poly)
    {
        // The six corners of LShape count as 7 points with the closing one. The handle gets 8
        // places because index 0 stays unused, and the ring's end in pends is 7.
        const Int32 nCoords = Int32(outline.size()) + 1;
        memo.coords = reinterpret_cast<API_Coord**>(
            BMAllocateHandle(Int32(sizeof(API_Coord)) * (nCoords + 1), ALLOCATE_CLEAR, 0));
        memo.pends = reinterpret_cast<Int32**>(BMAllocateHandle(Int32(sizeof(Int32)) * 2, ALLOCATE_CLEAR, 0));
        for (std::size_t i = 0; i < outline.size(); ++i)
            (*memo.coords)[i + 1] = outline[i];
        (*memo.coords)[nCoords] = outline.front();
        (*memo.pends)[1] = nCoords;
        *poly = API_Polygon{nCoords, 1, 0};
    }
    // Releases both handles at the end of the scope, whether or not the creation succeeded.
    ~PolygonMemo() { ACAPI_DisposeElemMemo(&memo); }

    API_ElementMemo memo;
};

// Leaves the polygon counts unset; a PolygonMemo fills them in. The plan of the box, -1 to 1,
// differs from LShape on purpose, so a body taken from the wrong source shows.
API_Element SlabRecord()
{
    API_Element record;
    record.header.typeID = API_SlabID;
    record.geometry.hasBody = true;
    record.geometry.box = {-1, -1, -0.3, 1, 1, 0};  // the plan comes from the polygon
    return record;
}

// Wraps the creation in a command, as the host expects for changes to the project. After success
// the record's header holds the guid by which the tests find the element.
class ElementPolygonsTest : public HostTest {
protected:
    // Creates `record` with `memo` in an undoable command; the host's answer.
    GSErrCode Create(API_Element* record, API_ElementMemo* memo)
    {
        return ACAPI_CallUndoableCommand("Create Element",
                                         [&]() -> GSErrCode { return ACAPI_Element_Create(record, memo); });
    }
};

// An empty spoil means that the record is sent without a memo; otherwise it damages a valid record
// and memo in place.
struct RefusedPolygon {
    const char* why;
    std::function<void(API_Element&, API_ElementMemo&)> spoil;
    GSErrCode expected;
};

TEST_F(ElementPolygonsTest, APolygonElementIsRefusedWithoutAPolygonItCanKeep)
{
    const RefusedPolygon cases[] = {
        {"no memo at all", nullptr, APIERR_BADPARS},
        {"a memo without coordinates",
         [](API_Element&, API_ElementMemo& memo) {
             // BMKillHandle takes the address of a GSHandle, hence the local copy. The memo's own
             // pointer must then be cleared, or PolygonMemo's destructor would release the handle
             // a second time.
             GSHandle coords = reinterpret_cast<GSHandle>(memo.coords);
             BMKillHandle(&coords);
             memo.coords = nullptr;
         },
         APIERR_BADPARS},
        {"no ring counted", [](API_Element& record, API_ElementMemo&) { record.poly.nSubPolys = 0; }, APIERR_BADPARS},
        {"arcs counted", [](API_Element& record, API_ElementMemo&) { record.poly.nArcs = 1; }, APIERR_BADPARS},
        {"more points counted than the handle holds",
         [](API_Element& record, API_ElementMemo&) { record.poly.nCoords += 5; }, APIERR_BADPARS},
        {"the ring's end not at the last point", [](API_Element&, API_ElementMemo& memo) { (*memo.pends)[1] -= 1; },
         APIERR_IRREGULARPOLY},
        {"an outline that does not close",
         [](API_Element& record, API_ElementMemo& memo) { (*memo.coords)[record.poly.nCoords].x += 1; },
         APIERR_IRREGULARPOLY},
        {"a point given twice in a row",
         [](API_Element&, API_ElementMemo& memo) { (*memo.coords)[3] = (*memo.coords)[2]; }, APIERR_IRREGULARPOLY},
        {"points on one line, enclosing nothing",
         [](API_Element& record, API_ElementMemo& memo) {
             // Flattening alone would leave neighbouring points equal and be refused for that
             // reason. The x values are therefore renumbered 1 to 6 with the closing point back at
             // 1, so the ring closes without repeats and only the missing area is wrong.
             for (Int32 i = 1; i <= record.poly.nCoords; ++i)
                 (*memo.coords)[i].y = 0;
             for (Int32 i = 1; i < record.poly.nCoords; ++i)
                 (*memo.coords)[i].x = i;
             (*memo.coords)[record.poly.nCoords].x = 1;
         },
         APIERR_IRREGULARPOLY},
    };
    for (const API_ElemTypeID type : {API_SlabID, API_RoofID, API_ZoneID}) {
        for (const RefusedPolygon& c : cases) {
            // Record and memo are built afresh for each case, because spoil changes both.
            API_Element record = SlabRecord();
            record.header.typeID = type;
            PolygonMemo polygon(LShape, &record.poly);
            if (c.spoil)
                c.spoil(record, polygon.memo);
            // Without a memo the record still counts 7 points, so the refusal is due to the
            // missing memo and not to empty counts.
            EXPECT_EQ(Create(&record, c.spoil ? &polygon.memo : nullptr), c.expected) << c.why << ", type " << type;
        }
    }
    EXPECT_TRUE(host.model.GetProject().elements.empty()) << "nothing was created";
    // A refused creation must not leave an empty step behind for the user to undo.
    EXPECT_TRUE(host.undo.steps.empty());

    // Elements of other types need no memo.
    API_Element wall = SlabRecord();
    wall.header.typeID = API_WallID;
    EXPECT_EQ(Create(&wall, nullptr), NoError);
}

TEST_F(ElementPolygonsTest, ACreatedSlabKeepsItsPolygonAndTheMemoGivesItBack)
{
    API_Element record = SlabRecord();
    {
        // The block ends before anything is checked, releasing the source memo, so the host must
        // have made its own copy of the points.
        PolygonMemo polygon(LShape, &record.poly);
        ASSERT_EQ(Create(&record, &polygon.memo), NoError);
    }
    const Emulator::Element* created = host.model.FindElement(record.header.guid);
    ASSERT_NE(created, nullptr);
    // The host stores the six corners without the closing point, which the record's count of 7 and
    // the memo add again.
    ASSERT_EQ(created->polygon.size(), LShape.size());
    for (std::size_t i = 0; i < LShape.size(); ++i) {
        EXPECT_EQ(created->polygon[i].x, LShape[i].x) << i;
        EXPECT_EQ(created->polygon[i].y, LShape[i].y) << i;
    }
    // The body spans the polygon's plan and the record's heights.
    EXPECT_EQ(created->box.xMin, 0);
    EXPECT_EQ(created->box.yMin, 0);
    EXPECT_EQ(created->box.xMax, 6);
    EXPECT_EQ(created->box.yMax, 4);
    EXPECT_EQ(created->box.zMin, -0.3);
    EXPECT_EQ(created->box.zMax, 0);

    API_Element read;
    read.header.guid = record.header.guid;
    ASSERT_EQ(ACAPI_Element_Get(&read), NoError);
    EXPECT_TRUE(read.header.hasMemo);
    EXPECT_EQ(read.poly.nCoords, 7);
    EXPECT_EQ(read.poly.nSubPolys, 1);
    EXPECT_EQ(read.poly.nArcs, 0);

    // Taken before the memo is read, to compare with the count after its release. The second
    // creation in between must not leave handles behind either.
    const Int32 handles = Emulator::LiveHandleCount();
    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(record.header.guid, &memo), NoError);
    ASSERT_NE(memo.coords, nullptr);
    ASSERT_NE(memo.pends, nullptr);
    EXPECT_EQ((*memo.pends)[0], 0);
    EXPECT_EQ((*memo.pends)[1], 7);
    for (std::size_t i = 0; i < LShape.size(); ++i) {
        EXPECT_EQ((*memo.coords)[i + 1].x, LShape[i].x) << i;
        EXPECT_EQ((*memo.coords)[i + 1].y, LShape[i].y) << i;
    }
    EXPECT_EQ((*memo.coords)[7].x, LShape[0].x) << "the outline closes on its first point";

    // What the memo gives creates the same slab again.
    API_Element copy = read;
    ASSERT_EQ(Create(&copy, &memo), NoError);
    EXPECT_EQ(host.model.FindElement(copy.header.guid)->polygon.size(), LShape.size());

    EXPECT_EQ(ACAPI_DisposeElemMemo(&memo), NoError);
    EXPECT_EQ(memo.coords, nullptr);
    EXPECT_EQ(Emulator::LiveHandleCount(), handles) << "the memo's handles are released";
}

// A slab known only by its box gets a rectangle made from it. A wall, or a zone without a body,
// has nothing to offer, which is a successful reading with null coordinates and not an error.
TEST_F(ElementPolygonsTest, TheMemoOfAnElementWithoutItsOwnPolygon)
{
    AddElement(1, "slab", API_SlabID).box = {1, 2, 0, 4, 3, 0.2};
    AddElement(2, "wall", API_WallID);
    AddElement(3, "zone without a body", API_ZoneID).has3D = false;

    API_ElementMemo memo;
    ASSERT_EQ(ACAPI_Element_GetMemo(TestGuid(1), &memo), NoError);
    ASSERT_NE(memo.coords, nullptr) << "a slab of a box has the box's rectangle";
    // The box spans x from 1 to 4 and y from 2 to 3; its corners run counter-clockwise from the
    // lower left and close on the first.
    const API_Coord expected[] = {{1, 2}, {4, 2}, {4, 3}, {1, 3}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((*memo.coords)[i + 1].x, expected[i].x) << i;
        EXPECT_EQ((*memo.coords)[i + 1].y, expected[i].y) << i;
    }
    // Released before the loop reuses the same variable for the next readings.
    ACAPI_DisposeElemMemo(&memo);

    for (int n : {2, 3}) {
        ASSERT_EQ(ACAPI_Element_GetMemo(TestGuid(n), &memo), NoError) << n;
        EXPECT_EQ(memo.coords, nullptr) << n << ": nothing to hand out";
        API_Elem_Head header;
        header.guid = TestGuid(n);
        ASSERT_EQ(ACAPI_Element_GetHeader(&header), NoError);
        EXPECT_FALSE(header.hasMemo) << n;
    }
    // An unknown element and a missing place for the answer have different codes; the second call
    // names an existing slab, so only the null pointer is wrong.
    EXPECT_EQ(ACAPI_Element_GetMemo(TestGuid(77), &memo), APIERR_BADID);
    EXPECT_EQ(ACAPI_Element_GetMemo(TestGuid(1), nullptr), APIERR_BADPARS);
}

}  // namespace
