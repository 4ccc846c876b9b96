// The module loader's own failures (the real add-on is loaded by the add-on's tests).
#include "HostFixture.hpp"

namespace {

class AddOnModuleTest : public HostTest {};

TEST_F(AddOnModuleTest, LoadingAMissingFileReportsWhy)
{
    Emulator::AddOnModule module;
    std::string error;
    EXPECT_FALSE(module.Load(*tempRoot / "NoSuchAddOn.so", &error));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_NE(error.find("NoSuchAddOn.so"), std::string::npos) << error;
    API_Coord3D center;
    EXPECT_FALSE(module.ReadCenter(&center));
}

TEST_F(AddOnModuleTest, LoadingALibraryWithoutEntryPointsNamesTheMissingOne)
{
    // The host library itself is a loadable module without add-on entry points.
    Emulator::AddOnModule module;
    std::string error;
    EXPECT_FALSE(module.Load("libDornavelHost.so", &error));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_NE(error.find("CheckEnvironment"), std::string::npos) << error;
}

}  // namespace
