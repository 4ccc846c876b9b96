// Vector arithmetic on the host's coordinate record.
#include "Viewpoints/VectorFunctions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Checks the vector functions against values worked out by hand, without any host fixture. Each
// table row pairs a call, wrapped in a lambda, with its expected result, and the loop below the
// table runs the call and compares. One test covers the functions that return a vector, the other
// those that return a number. This tolerance absorbs rounding from square roots and divisions; it
// is absolute, which suits the small values used here.
constexpr double Tolerance = 1e-12;

API_Coord3D V(double x, double y, double z)
{
    return API_Coord3D{x, y, z};
}

TEST(VectorFunctions, VectorResultsFollowTheirDefinitions)
{
    struct Case {
        const char* description;
        // The wrapper gives calls with different parameter lists one common type, so they fit into
        // one table.
        std::function<API_Coord3D()> compute;
        API_Coord3D expected;
    };
    // The general cross product works out as 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    const Case cases[] = {
        {"transform makes the vector", [] { return TransformVector(1, -2, 3.5); }, V(1, -2, 3.5)},
        {"subtract is a - b", [] { return SubtractVector(V(5, 1, -1), V(2, 3, 4)); }, V(3, -2, -5)},
        {"z cross x is y", [] { return CrossProduct(V(0, 0, 1), V(1, 0, 0)); }, V(0, 1, 0)},
        {"x cross y is z", [] { return CrossProduct(V(1, 0, 0), V(0, 1, 0)); }, V(0, 0, 1)},
        {"cross product is anti-commutative", [] { return CrossProduct(V(1, 0, 0), V(0, 0, 1)); }, V(0, -1, 0)},
        {"cross product of general vectors", [] { return CrossProduct(V(1, 2, 3), V(4, 5, 6)); }, V(-3, 6, -3)},
        {"normalize (0, 3, 4)", [] { return NormalizeVector(V(0, 3, 4)); }, V(0, 0.6, 0.8)},
        {"normalize keeps a unit vector", [] { return NormalizeVector(V(0, 0, -1)); }, V(0, 0, -1)},
        {"normalize leaves the zero vector", [] { return NormalizeVector(V(0, 0, 0)); }, V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const API_Coord3D result = c.compute();
        // A NaN fails this comparison, so the zero vector case also shows that normalizing does
        // not divide by a zero length.
        EXPECT_NEAR(result.x, c.expected.x, Tolerance) << c.description;
        EXPECT_NEAR(result.y, c.expected.y, Tolerance) << c.description;
        EXPECT_NEAR(result.z, c.expected.z, Tolerance) << c.description;
    }
}

TEST(VectorFunctions, ScalarResultsFollowTheirDefinitions)
{
    struct Case {
        const char* description;
        std::function<double()> compute;
        double expected;
    };
    // The dot product is 4 - 10 + 18 = 12. The two points differ by (2, 3, 6), whose squares add
    // up to 49, hence the distance 7.
    const Case cases[] = {
        {"dot product", [] { return DotProduct(V(1, 2, 3), V(4, -5, 6)); }, 12.0},
        {"perpendicular vectors have dot product 0", [] { return DotProduct(V(1, 0, 0), V(0, 7, 0)); }, 0.0},
        {"norm of (0, 3, 4)", [] { return GetNorm(V(0, 3, 4)); }, 5.0},
        {"norm of the zero vector", [] { return GetNorm(V(0, 0, 0)); }, 0.0},
        {"distance is the norm of the difference", [] { return GetDistanceBetweenTwoPoints(V(1, 1, 1), V(3, 4, 7)); },
         7.0},
        {"distance is symmetric", [] { return GetDistanceBetweenTwoPoints(V(3, 4, 7), V(1, 1, 1)); }, 7.0},
        {"length of a normalized vector", [] { return GetNorm(NormalizeVector(V(-2, 7, 1.5))); }, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.compute(), c.expected, Tolerance) << c.description;
}

}  // namespace
