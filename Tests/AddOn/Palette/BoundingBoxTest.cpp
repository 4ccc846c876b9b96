// The model's bounding box from the elements' 3D information.
#include "AddOnFixture.hpp"

#include <cfloat>

namespace {

using namespace AddOnTesting;

// Exact comparison is enough here: the expected bounds are input numbers, DBL_MAX or zero, not
// computed values. EXPECT rather than ASSERT reports all wrong bounds of a box in one run.
void ExpectBox(const API_Box3D& box, const API_Box3D& expected, const char* description)
{
    EXPECT_EQ(box.xMin, expected.xMin) << description;
    EXPECT_EQ(box.yMin, expected.yMin) << description;
    EXPECT_EQ(box.zMin, expected.zMin) << description;
    EXPECT_EQ(box.xMax, expected.xMax) << description;
    EXPECT_EQ(box.yMax, expected.yMax) << description;
    EXPECT_EQ(box.zMax, expected.zMax) << description;
}

class BoundingBoxTest : public AddOnTest {};

TEST_F(BoundingBoxTest, BoxEnclosesEveryElementWithThreeDInformation)
{
    // Each box supplies three bounds: this one xMin -2, yMax 4 and zMax 3, the next yMin -5, zMin
    // -1 and xMax 6.
    AddElement(1).box = API_Box3D{-2.0, 1.0, 0.0, 1.0, 4.0, 3.0};
    AddElement(2).box = API_Box3D{0.0, -5.0, -1.0, 6.0, 0.0, 2.0};
    Emulator::Element& flat = AddElement(3);
    flat.has3D = false;
    // Larger than both other boxes, so counting it would push all six bounds to -100 and 100.
    flat.box = API_Box3D{-100.0, -100.0, -100.0, 100.0, 100.0, 100.0};
    ExpectBox(GetBoundingBox(), API_Box3D{-2.0, -5.0, -1.0, 6.0, 4.0, 3.0}, "two boxes, one element without 3D");
}

TEST_F(BoundingBoxTest, NoThreeDInformationGivesTheEmptyBox)
{
    // Inverted, each minimum above its maximum, so it cannot be taken for the box of a real
    // element.
    const API_Box3D empty{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    ExpectBox(GetBoundingBox(), empty, "no elements");
    AddElement(1).has3D = false;
    ExpectBox(GetBoundingBox(), empty, "element without 3D");
    AddElement(2);
    host.calls.InjectFault("ACAPI_Element_GetHeader");
    ExpectBox(GetBoundingBox(), empty, "headers unreadable");
}

TEST_F(BoundingBoxTest, UnreadableElementListGivesSixZeros)
{
    AddElements(2);
    host.calls.InjectFault("ACAPI_Element_GetElemList");
    // API_Box3D{} is all zeros, which keeps a refused list distinct from the inverted box of a
    // model without 3D.
    ExpectBox(GetBoundingBox(), API_Box3D{}, "element list refused");
}

}  // namespace
