// The host's DWG translator add-on and its two module commands: 'GDCO' answers the location of
// its default translator configuration (writing the file when it is missing), 'SAV2' saves the
// front 2D window as a drawing at a file location, with a configuration. No library on this
// machine writes DWG: the drawing is a DXF drawing (the drawing engine's, through dxflib) under
// the name asked for, of the window's floor plan (the current storey) or section as the drawing
// engine draws them, labelled with the elements' ID texts. Both refuse parameters they do
// not know, missing ones and ones of another kind, as the translator does.
#include "Api/DrawResultCode.hpp"
#include "Api/ModuleCommands.hpp"
#include "Api/WindowPictures.hpp"
#include "Drawing/Drawing.hpp"
#include "Project/ProjectScene.hpp"
#include "Text/Hex.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <system_error>

namespace Emulator {

namespace {

namespace fs = std::filesystem;

constexpr const char* ModeParameter = "Mode";
constexpr const char* DefaultMode = "Default";
constexpr const char* FileNameParameter = "FileName";
constexpr const char* ConfigFileParameter = "ConfigFile";
constexpr const char* ConfigurationFolder = "Translators";
constexpr const char* ConfigurationName = "Default DWG Translator.xml";
// What every configuration file of the translator starts with (after the XML declaration).
constexpr const char* ConfigurationRoot = "<DwgTranslatorConfiguration";

// The location the translator's settings name for its default configuration.
bool ConfigurationLocation(const Host& host, std::string* path)
{
    if (!host.dwgTranslator.configurationFile.empty()) {
        *path = host.dwgTranslator.configurationFile;
        return true;
    }
    GS::UniString folder;
    if (host.environment.GetSpecialFolder(API_UserDocumentsFolderID).ToPath(&folder) != NoError)
        return false;
    *path = (fs::path(folder.ToUtf8()) / ConfigurationFolder / ConfigurationName).string();
    return true;
}

// The default configuration the translator writes.
std::string DefaultConfigurationText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<DwgTranslatorConfiguration version=\"1\">\n"
           "  <Output format=\"DXF\" release=\"AC1015\" units=\"metres\"/>\n"
           "  <Content floorPlan=\"footprints\" section=\"outlines\" labels=\"element IDs\"/>\n"
           "</DwgTranslatorConfiguration>\n";
}

bool WriteConfiguration(const std::string& path)
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << DefaultConfigurationText();
    file.close();
    return bool(file);
}

bool IsConfigurationFile(const std::string& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    std::string head(512, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(file.gcount()));
    return head.find(ConfigurationRoot) != std::string::npos;
}

// APIERR_BADPARS unless the list holds exactly string parameters of these names (each once);
// then *values holds them in the order of `names`.
GSErrCode TakeStringParameters(const ParameterList* list, const std::vector<std::string>& names,
                               std::vector<std::string>* values)
{
    if (list == nullptr || list->parameters.size() != names.size())
        return APIERR_BADPARS;
    values->clear();
    for (const std::string& name : names) {
        const ModuleParameter* parameter = list->Find(name);
        if (parameter == nullptr || parameter->type != MDCLPar_string)
            return APIERR_BADPARS;
        values->push_back(parameter->stringValue);
    }
    return NoError;
}

// The path of a "file://" URL (percent-decoded); false for anything else.
bool PathFromFileURL(const std::string& url, std::string* path)
{
    static const std::string Scheme = "file://";
    static const std::string LocalHost = "localhost";
    if (url.compare(0, Scheme.size(), Scheme) != 0)
        return false;
    std::size_t start = Scheme.size();
    if (url.compare(start, LocalHost.size(), LocalHost) == 0)
        start += LocalHost.size();
    if (start >= url.size() || url[start] != '/')
        return false;
    std::string decoded;
    for (std::size_t i = start; i < url.size(); ++i) {
        if (url[i] != '%') {
            decoded += url[i];
            continue;
        }
        if (i + 2 >= url.size() || Hex::DigitValue(url[i + 1]) < 0 || Hex::DigitValue(url[i + 2]) < 0)
            return false;
        const char byte = char(Hex::DigitValue(url[i + 1]) * 16 + Hex::DigitValue(url[i + 2]));
        if (byte == '\0')
            return false;
        decoded += byte;
        i += 2;
    }
    *path = decoded;
    return true;
}

GSErrCode GetDefaultConfiguration(Host& host, ParameterList* list, GSPtr resultData)
{
    std::vector<std::string> values;
    if (GSErrCode err = TakeStringParameters(list, {ModeParameter}, &values))
        return err;
    auto* location = reinterpret_cast<IO::Location*>(resultData);
    if (values[0] != DefaultMode || location == nullptr)
        return APIERR_BADPARS;
    std::string path;
    if (!ConfigurationLocation(host, &path))
        return APIERR_GENERAL;
    const IO::Location configuration{GS::UniString(path)};
    // Written when nothing is there yet. Only a path of this file system can be written; settings
    // that name another machine's location are answered as they are.
    std::error_code ignored;
    if (configuration.GetStatus() == NoError && !fs::exists(path, ignored) && !WriteConfiguration(path))
        return APIERR_GENERAL;
    *location = configuration;
    return NoError;
}

GSErrCode SaveDrawing(Host& host, ParameterList* list, GSPtr)
{
    std::vector<std::string> values;
    if (GSErrCode err = TakeStringParameters(list, {FileNameParameter, ConfigFileParameter}, &values))
        return err;
    std::string target;
    std::string configuration;
    if (!PathFromFileURL(values[0], &target) || !PathFromFileURL(values[1], &configuration) ||
        !IsConfigurationFile(configuration))
        return APIERR_BADPARS;
    ProjectDrawing drawing;
    // The translator saves the floor plan and sections only, as the window shows them (without
    // the selection's highlight).
    if (!FrontPlanDrawing(host, {}, &drawing))
        return APIERR_REFUSEDCMD;
    return RecordDrawing(host, target, "DXF", host.views.frontWindow, "configuration " + configuration, 0, 0, drawing,
                         Drawing::WriteDxf(drawing.scene, drawing.view, target));
}

}  // namespace

const std::map<GSType, ModuleCommandProc*>& DwgTranslatorCommands()
{
    static const std::map<GSType, ModuleCommandProc*> commands = {
        {FourCC("GDCO"), GetDefaultConfiguration},
        {FourCC("SAV2"), SaveDrawing},
    };
    return commands;
}

}  // namespace Emulator
