// Small helpers of the IFC tests.
#include "IfcTestSupport.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace IfcTesting {

// Builds products and GlobalIds for the IFC tests, moves whole files into and out of strings, and
// compares optional boxes with a tolerance. The functions share no state and can be called in any
// order. A failing BoxNear prints both boxes through the stream operator at the end, which stands
// in Emulator::Ifc so that argument-dependent lookup finds it.
Emulator::Ifc::Product MakeProduct(const std::string& globalId, const std::string& entity, const std::string& name,
                                   std::optional<Emulator::Ifc::Box> box)
{
    Emulator::Ifc::Product product;
    product.globalId = globalId;
    product.entity = entity;
    product.name = name;
    product.box = box;
    return product;
}

std::string TestGlobalId(int n)
{
    static const char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
    std::string text = "1TestGlobalId00000000";
    unsigned value = unsigned(n);
    std::string digits;
    for (int i = 0; i < 4; ++i) {
        digits.insert(digits.begin(), Alphabet[value % 64]);
        value /= 64;
    }
    // Eighteen fixed characters and four base-64 digits give the 22 characters of a GlobalId. For
    // n = 65 the digits are "0011"; from 64^4 = 16777216 on they would repeat.
    return text.substr(0, 18) + digits;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives the empty text, just as an empty file does.
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

std::string FzkHousePath()
{
    const std::string path = std::string(DORNAVEL_SHARED_DATA_DIR) + "/AC20-FZK-Haus.ifc";
    return std::filesystem::exists(path) ? path : std::string();
}

::testing::AssertionResult BoxNear(const std::optional<Emulator::Ifc::Box>& actual,
                                   const std::optional<Emulator::Ifc::Box>& expected, double tolerance)
{
    if (!actual && !expected)
        return ::testing::AssertionSuccess();
    if (!actual || !expected) {
        return ::testing::AssertionFailure()
               << (actual ? "a box where none was expected" : "no box where one was expected");
    }
    const double a[] = {actual->xMin, actual->yMin, actual->zMin, actual->xMax, actual->yMax, actual->zMax};
    const double e[] = {expected->xMin, expected->yMin, expected->zMin, expected->xMax, expected->yMax, expected->zMax};
    for (int i = 0; i < 6; ++i) {
        // Written as a negation so that a NaN fails: a comparison with NaN is false, so asking for
        // a difference above the tolerance would let it pass.
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "box " << *actual << " is not within " << tolerance << " of " << *expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace IfcTesting

namespace Emulator::Ifc {
std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "[" << box.xMin << ", " << box.yMin << ", " << box.zMin << ", " << box.xMax << ", " << box.yMax
               << ", " << box.zMax << "]";
}
}  // namespace Emulator::Ifc
