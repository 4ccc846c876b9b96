// Commands that act as the user of the host would: menus, palette messages, windows, selection,
// opening a project, and quitting.
#include "ConsoleRegistry.hpp"

#include <iostream>

namespace Console {

namespace {

constexpr Int16 AddOnMenuResID = 32500;

long ParseInteger(const std::string& text, long minimum, long maximum, const char* what)
{
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw CommandError(std::string(what) + " must be a number, not \"" + text + "\"");
    if (value < minimum || value > maximum)
        throw CommandError(std::string(what) + " " + text + " is out of range");
    return value;
}

void ExpectWords(const CommandLine& line, std::size_t minimum, std::size_t maximum, const char* usage)
{
    if (line.words.size() < minimum || line.words.size() > maximum)
        throw CommandError(std::string("usage: ") + usage);
}

Json Menu(Context& context, const CommandLine& line)
{
    ExpectWords(line, 0, 1, "menu [RESID]");
    const Int16 resID =
        line.words.empty() ? AddOnMenuResID : Int16(ParseInteger(line.words[0], -32768, 32767, "the menu id"));
    auto menu = context.host.registrations.menus.find(resID);
    if (menu == context.host.registrations.menus.end() || menu->second.handler == nullptr)
        throw CommandError("no menu handler is installed for menu " + std::to_string(resID));
    return {{"result", context.host.ChooseMenuItem(resID, 1)}};
}

Json PaletteMessage(Context& context, const CommandLine& line)
{
    ExpectWords(line, 1, 1, "palette-message N");
    const long message = ParseInteger(line.words[0], -2147483647L - 1, 2147483647L, "the palette message");
    if (context.host.registrations.palettes.empty())
        throw CommandError("no modeless window is registered");
    return {{"result", context.host.SendPaletteMessage(API_PaletteMessageID(message))}};
}

Json Window(Context& context, const CommandLine& line)
{
    ExpectWords(line, 1, 1, "window floorplan|3d|section");
    const std::string& kind = line.words[0];
    if (kind == "floorplan")
        context.host.views.frontWindow = APIWind_FloorPlanID;
    else if (kind == "3d")
        context.host.views.frontWindow = APIWind_3DModelID;
    else if (kind == "section")
        context.host.views.frontWindow = APIWind_SectionID;
    else
        throw CommandError("unknown window \"" + kind + "\": floorplan, 3d or section");
    return Json::object();
}

Json SelectionAnswer(const Emulator::Host& host)
{
    Json selection = Json::array();
    for (const API_Guid& guid : host.model.GetSelection())
        selection.push_back(APIGuidToString(guid).ToUtf8());
    return {{"selection", selection}};
}

Json Select(Context& context, const CommandLine& line)
{
    if (line.words.empty())
        throw CommandError("usage: select GUID... (element GUIDs or IFC GUIDs)");
    std::vector<API_Guid> guids;
    std::vector<std::string> unknown;
    for (const std::string& text : line.words) {
        API_Guid guid;
        if (context.host.model.ResolveElement(text, &guid))
            guids.push_back(guid);
        else
            unknown.push_back(text);
    }
    if (!unknown.empty()) {
        std::string message = "no element has the GUID";
        for (const std::string& text : unknown)
            message += " " + text;
        throw CommandError(message + "; the selection is unchanged");
    }
    context.host.UserSelect(std::move(guids));
    return SelectionAnswer(context.host);
}

Json Deselect(Context& context, const CommandLine& line)
{
    ExpectWords(line, 0, 0, "deselect");
    context.host.UserSelect({});
    return SelectionAnswer(context.host);
}

Json OpenProject(Context& context, const CommandLine& line)
{
    if (line.rest.empty())
        throw CommandError("usage: open-project FILE");
    std::string error;
    if (!context.host.OpenProject(line.rest, &error))
        throw CommandError(error);
    const Emulator::Project& project = context.host.model.GetProject();
    return {{"name", project.name.ToUtf8()}, {"elements", project.elements.size()}};
}

Json Quit(Context& context, const CommandLine& line)
{
    ExpectWords(line, 0, 0, "quit");
    context.quitRequested = true;
    std::string report;
    if (!UnloadAddOn(context, &report))
        throw CommandError(report);
    return Json::object();
}

}  // namespace

bool UnloadAddOn(Context& context, std::string* report)
{
    if (context.moduleHeld)
        return false;
    if (!context.module.IsLoaded())
        return true;
    context.module.SetUnloadWaitLimit(context.settings.unloadWait);
    std::string held;
    if (context.module.Unload(&held))
        return true;
    std::cerr << "dornavel-host: " << held << "; exiting without unloading it" << std::endl;
    if (report != nullptr)
        *report = held;
    context.moduleHeld = true;
    context.exitStatus = 1;
    return false;
}

namespace {

const Registrar registrar([] {
    RegisterCommand("menu", Menu, "menu [RESID]  choose item 1 of a menu (default 32500)");
    RegisterCommand("palette-message", PaletteMessage, "palette-message N  send palette message N");
    RegisterCommand("window", Window, "window floorplan|3d|section  bring a window to the front");
    RegisterCommand("select", Select, "select GUID...  select elements (element or IFC GUIDs)");
    RegisterCommand("deselect", Deselect, "deselect  clear the selection");
    RegisterCommand("open-project", OpenProject, "open-project FILE  open a project file");
    RegisterCommand("quit", Quit, "quit  unload the add-on (waiting for it to let go) and exit");
});

}  // namespace

}  // namespace Console
