// The add-on's entry points, called by the host when it registers, loads and unloads the module,
// and the handler of the add-on's single menu command.
#include "ACAPinc.hpp"
#include "Palette/DornavelPalette.hpp"
#include "Palette/PaletteConstants.hpp"

namespace {

// Toggles the one palette: created on first use, afterwards only shown and hidden.
GSErrCode MenuCommandHandler(const API_MenuParams* menuParams)
{
    if (menuParams == nullptr || menuParams->menuItemRef.menuResID != AddOnMenuId)
        return NoError;
    if (DornavelPalette::HasInstance() && DornavelPalette::GetInstance().IsVisible()) {
        DornavelPalette::GetInstance().Hide();
        return NoError;
    }
    if (!DornavelPalette::HasInstance())
        DornavelPalette::CreateInstance();
    DornavelPalette::GetInstance().Show();
    return NoError;
}

}  // namespace

API_AddonType CheckEnvironment(API_EnvirParams* envir)
{
    // Missing strings leave the texts as the host prepared them; the add-on registers all the same.
    RSGetIndString(&envir->addOnInfo.name, AddOnInfoStringListId, AddOnNameStringIndex, ACAPI_GetOwnResModule());
    RSGetIndString(&envir->addOnInfo.description, AddOnInfoStringListId, AddOnDescriptionStringIndex,
                   ACAPI_GetOwnResModule());
    return DornavelAddOnType;
}

GSErrCode RegisterInterface()
{
    return ACAPI_Register_Menu(AddOnMenuId, AddOnMenuPromptId, AddOnMenuPosition, AddOnMenuFlags);
}

GSErrCode Initialize()
{
    // The first failure is the host's answer; what was installed before it stays installed.
    if (GSErrCode err = ACAPI_Install_MenuHandler(AddOnMenuId, MenuCommandHandler))
        return err;
    if (GSErrCode err = DornavelPalette::RegisterPaletteControlCallBack())
        return err;
    if (GSErrCode err = ACAPI_Notify_CatchSelectionChange(DornavelPalette::SelectionChangeHandler))
        return err;
    return ACAPI_Notify_CatchProjectEvent(ProjectEventMask, DornavelPalette::OpenProjectHandler);
}

GSErrCode FreeData()
{
    // The palette lives on until the module's static destruction; its request to keep the module
    // in memory ends here, so that only transfers still running hold the unload back.
    DornavelPalette::ReleaseKeepInMemory();
    return NoError;
}
