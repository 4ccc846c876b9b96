// Commands that act as the user of the host would: menus, palette messages, windows, selection,
// opening a project, and quitting.
#include "ConsoleRegistry.hpp"

#include "Api/IfcFileFormat.hpp"

#include <iostream>

namespace Console {

namespace {

// Each handler checks its arguments first and reports bad input by throwing CommandError, which
// the command queue turns into an answer with ok false. What a handler returns on success is
// merged into an answer with ok true. Window, selection and project changes go through the shared
// host, so later commands see them. This id is the menu that Menu uses when no RESID is given.
constexpr Int16 AddOnMenuResID = 32500;

// Accepts text only if std::stol consumes all of it: "12x" stops after 2 of 3 characters and is
// refused. The bounds are inclusive, and `what` opens the error message.
long ParseInteger(const std::string& text, long minimum, long maximum, const char* what)
{
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        // Empty, non-numeric or overflowing text makes std::stol throw; a zero count sends them
        // all to the "must be a number" error below.
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw CommandError(std::string(what) + " must be a number, not \"" + text + "\"");
    if (value < minimum || value > maximum)
        throw CommandError(std::string(what) + " " + text + " is out of range");
    return value;
}

// Both bounds are inclusive and count the arguments only, not the command name.
void ExpectWords(const CommandLine& line, std::size_t minimum, std::size_t maximum, const char* usage)
{
    if (line.words.size() < minimum || line.words.size() > maximum)
        throw CommandError(std::string("usage: ") + usage);
}

Json Menu(Context& context, const CommandLine& line)
{
    ExpectWords(line, 0, 1, "menu [RESID]");
    // The range passed here is exactly that of Int16, so the narrowing cast cannot change the
    // number.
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
    // The minimum is written as a subtraction because 2147483648 does not fit a 32-bit long, so it
    // could not be negated as one.
    const long message = ParseInteger(line.words[0], -2147483647L - 1, 2147483647L, "the palette message");
    if (context.host.registrations.palettes.empty())
        throw CommandError("no modeless window is registered");
    return {{"result", context.host.SendPaletteMessage(API_PaletteMessageID(message))}};
}

// A storey of the open project by its position or its name.
Int32 FindStorey(const Emulator::Host& host, const std::string& text)
{
    const std::vector<Emulator::Storey> storeys = Emulator::StoreysOf(host.model.GetProject());
    // Names are tried before positions, so a storey named "2" wins over the one at position 2.
    // Among equal names the first is taken.
    for (std::size_t i = 0; i < storeys.size(); ++i) {
        if (storeys[i].name.ToUtf8() == text)
            return Int32(i);
    }
    std::size_t used = 0;
    long position = -1;
    try {
        position = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The negative test comes before the conversion to an unsigned type. With 3 storeys, positions
    // 0 to 2 pass; with none, every number is refused.
    if (used == 0 || used != text.size() || position < 0 || std::size_t(position) >= storeys.size())
        throw CommandError("no storey is numbered or named \"" + text + "\" (the project has " +
                           std::to_string(storeys.size()) + ", from 0)");
    return Int32(position);
}

Json Window(Context& context, const CommandLine& line)
{
    const char* usage = "window floorplan [STOREY]|3d|section";
    // For floorplan the maximum is the actual word count, because a storey name may contain
    // spaces; the other kinds take exactly one word. The empty test guards words[0] and leaves the
    // minimum of 1 to raise the usage error.
    ExpectWords(line, 1, line.words.empty() || line.words[0] != "floorplan" ? 1 : line.words.size(), usage);
    const std::string& kind = line.words[0];
    if (kind == "floorplan") {
        // The storey by its number or its whole name (the rest of the line).
        const std::string rest = line.rest.substr(std::min(line.rest.size(), kind.size()));
        // For "floorplan  Ground floor" the rest is "  Ground floor", start is 2 and the name
        // looked up is "Ground floor". With nothing after the kind, the current storey stays as it
        // was.
        const std::size_t start = rest.find_first_not_of(' ');
        if (start != std::string::npos)
            context.host.views.currentStorey = FindStorey(context.host, rest.substr(start));
        // Set after the lookup, so an unknown storey throws before the front window changes.
        context.host.views.frontWindow = APIWind_FloorPlanID;
        return {{"storey", context.host.views.currentStorey}};
    }
    if (kind == "3d")
        context.host.views.frontWindow = APIWind_3DModelID;
    else if (kind == "section")
        context.host.views.frontWindow = APIWind_SectionID;
    else
        throw CommandError("unknown window \"" + kind + "\": floorplan, 3d or section");
    return Json::object();
}

// Reads the selection back from the model, so the answer shows what the host holds rather than
// what was asked for.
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
    // All words are resolved before anything is selected, so one error can name every unknown GUID
    // and a partly valid list changes nothing.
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
    // The path is the whole rest of the line, not the first word, so it may contain spaces.
    if (line.rest.empty())
        throw CommandError("usage: open-project FILE");
    std::string error;
    if (!OpenProjectFile(context.host, line.rest, &error))
        throw CommandError(error);
    const Emulator::Project& project = context.host.model.GetProject();
    return {{"name", project.name.ToUtf8()}, {"elements", project.elements.size()}};
}

Json Quit(Context& context, const CommandLine& line)
{
    ExpectWords(line, 0, 0, "quit");
    // Set before the unload, so the console ends even when the add-on cannot be unloaded and this
    // command answers with an error.
    context.quitRequested = true;
    std::string report;
    if (!UnloadAddOn(context, &report))
        throw CommandError(report);
    return Json::object();
}

}  // namespace

// Returns false on failure with the reason in `error`, which must not be null because the IFC
// branch writes to it directly.
bool OpenProjectFile(Emulator::Host& host, const std::string& path, std::string* error)
{
    // The length test keeps size() - 4 from wrapping around for paths shorter than four
    // characters.
    const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    if (extension != ".ifc" && extension != ".IFC")
        return host.OpenProject(path, error);
    // As the user opens an IFC file with File > Open: the host's IFC open, which names its own errors.
    IO::Location file{GS::UniString(path)};
    API_FileOpenPars pars;
    pars.fileTypeID = APIFType_IfcFile;
    // Only the address of the local `file` is stored, so it has to outlive the OpenIfc call.
    pars.file = &file;
    if (Emulator::OpenIfc(host, pars, nullptr) != NoError) {
        *error = path + ": the IFC file could not be opened";
        return false;
    }
    return true;
}

// May be called repeatedly: Run calls it again after Quit. True means the module is no longer
// loaded; `report` may be null.
bool UnloadAddOn(Context& context, std::string* report)
{
    // After one failed attempt the module counts as held for good, so a second call does not wait
    // again.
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
    // Run checks this flag at the end and leaves through std::_Exit with the exit status, skipping
    // static destruction while add-on threads may still run.
    context.moduleHeld = true;
    context.exitStatus = 1;
    return false;
}

namespace {

// The first double space in each usage text splits the help columns: "menu [RESID]" goes left,
// padded to 30 characters, and the rest goes right.
const Registrar registrar([] {
    RegisterCommand("menu", Menu, "menu [RESID]  choose item 1 of a menu (default 32500)");
    RegisterCommand("palette-message", PaletteMessage, "palette-message N  send palette message N");
    RegisterCommand("window", Window,
                    "window floorplan [STOREY]|3d|section  bring a window to the front (the floor plan of a storey, "
                    "by number or name)");
    RegisterCommand("select", Select, "select GUID...  select elements (element or IFC GUIDs)");
    RegisterCommand("deselect", Deselect, "deselect  clear the selection");
    RegisterCommand("open-project", OpenProject, "open-project FILE  open a project file");
    RegisterCommand("quit", Quit, "quit  unload the add-on (waiting for it to let go) and exit");
});

}  // namespace

}  // namespace Console
