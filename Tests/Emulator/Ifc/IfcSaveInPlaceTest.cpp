// The IFC writer saves its target in place, as the host's save does: a reader that opened the
// file before the save (an upload still streaming it) reads the new file.
#include "HeldReader.hpp"
#include "HostFixture.hpp"
#include "IfcTestSupport.hpp"
#include "Ifc/IfcWriter.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Emulator::Ifc::Box;
using Emulator::Ifc::Model;
using IfcTesting::MakeProduct;
using IfcTesting::TestGlobalId;

TEST(IfcWriter, AReaderHoldingTheTargetSeesTheNewFile)
{
    HostTesting::TemporaryFolder folder;
    const std::string target = folder / "model.ifc";
    Model first;
    first.projectName = "First";
    first.products.push_back(MakeProduct(TestGlobalId(1), "IfcWall", "W1", Box{0, 0, 0, 1, 1, 1}));
    std::string error;
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(first, target, &error)) << error;
    HostTesting::HeldReader reader(target);
    ASSERT_TRUE(reader.IsOpen());

    Model second = first;
    second.projectName = "Second";
    second.products.push_back(MakeProduct(TestGlobalId(2), "IfcSlab", "S1", Box{0, 0, 0, 4, 4, 0.2}));
    ASSERT_TRUE(Emulator::Ifc::WriteIfcFile(second, target, &error)) << error;
    const std::string written = IfcTesting::ReadText(target);
    EXPECT_NE(written.find("'Second'"), std::string::npos);
    EXPECT_EQ(reader.ReadAll(), written) << "the held file is the target, rewritten";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              1)
        << "nothing written beside it";
}

}  // namespace
