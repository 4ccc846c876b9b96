// Where the built module and the project's folders are, as configured at build time.
#include "Loader/AddOnModule.hpp"

namespace Emulator {

std::string DefaultAddOnPath()
{
    return DORNAVEL_ADDON_PATH;
}

std::string DefaultResourcesFolder()
{
    return DORNAVEL_RESOURCES_DIR;
}

std::string ProjectSourceFolder()
{
    return DORNAVEL_SOURCE_DIR;
}

}  // namespace Emulator
