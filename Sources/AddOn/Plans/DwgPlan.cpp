// The DWG plan: the host's DWG translator add-on saves the current 2D view, through two of its
// module commands, with its default configuration. Main thread, inside the page's call.
#include "Palette/DornavelPalette.hpp"
#include "Palette/MainThread.hpp"
#include "Plans/PlanConstants.hpp"
#include "Plans/PlanFiles.hpp"

#include "MDCLParams.hpp"

#include <optional>
#include <string>

namespace {

const API_ModulID DwgTranslator{DwgTranslatorDeveloperID, DwgTranslatorLocalID};

GSErrCode CallDwgTranslator(GSType command, const GSAPI::MDCLParams& parameters, void* result)
{
    return ACAPI_Command_Call(&DwgTranslator, command, DwgCommandVersion, parameters.GetHandle(),
                              static_cast<GSPtr>(result), DwgSilentMode);
}

// The location as the URL text the translator takes; false when it has none or it is longer than
// the translator's parameters hold. A cut URL would name another file, and the plan would be
// reported where it is not.
bool GetTranslatorURL(const IO::Location& location, std::string* url)
{
    GS::UniString text;
    if (location.ToURL(&text) != NoError)
        return false;
    *url = text.ToUtf8();
    return url->size() <= DwgMaxLocationBytes;
}

}  // namespace

GS::UniString DornavelPalette::CreateDwgFile()
{
    DORNAVEL_ASSERT_MAIN_THREAD();
    IO::Location file;
    if (!GetPlanFileLocation(DwgExtension, &file))
        return GS::UniString();

    // Every list made here is released by its owner, on every path.
    std::optional<GSAPI::MDCLParams> parameters(std::in_place);
    if (parameters->GetHandle() == nullptr)
        return GS::UniString();
    IO::Location received;
    if (parameters->AddString(DwgModeParameter, DwgDefaultMode) != NoError ||
        CallDwgTranslator(DwgGetDefaultConfigurationCommand, *parameters, &received) != NoError)
        return GS::UniString();
    const IO::Location configuration(received.ToDisplayText());

    // The first list is released before the fresh one is made.
    parameters.emplace();
    if (configuration.GetStatus() != NoError || parameters->GetHandle() == nullptr)
        return GS::UniString();
    std::string fileURL;
    std::string configurationURL;
    if (!GetTranslatorURL(file, &fileURL) || !GetTranslatorURL(configuration, &configurationURL))
        return GS::UniString();
    if (parameters->AddString(DwgFileNameParameter, fileURL.c_str()) != NoError ||
        parameters->AddString(DwgConfigFileParameter, configurationURL.c_str()) != NoError)
        return GS::UniString();
    if (CallDwgTranslator(DwgSaveCommand, *parameters, nullptr) != NoError)
        return GS::UniString();
    return GetPlanFilePath(file);
}
