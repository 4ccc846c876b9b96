// The console's Chromium options and commands: --browser, --headed, --browser-size, --chromium,
// --serve-webapp, and `js`, `screenshot` and `browser` on the palette's Chromium page.
#include "ConsoleCommands.hpp"

#include "Browser/Chromium/ChromiumBrowser.hpp"
#include "Servers/StaticFileServer.hpp"

#include <cstdio>
#include <iostream>
#include <memory>

namespace Console {

namespace {

// Evaluate passes this to the load wait and again to the evaluation, so one `js` may wait for
// about 60 seconds in total.
constexpr std::chrono::milliseconds PageTimeout(30000);

// The option handlers only record their wishes here; Start acts on them once the whole command
// line is parsed, so the order of the options does not matter.
struct ChromiumSettings {
    bool useChromium = false;
    bool serveWebApp = false;
    Emulator::ChromiumOptions options;
    // Stays null unless --serve-webapp was given; created in Start and destroyed in Stop.
    std::unique_ptr<Emulator::StaticFileServer> server;
};

// The settings are built on first use, so they exist whenever a handler or hook asks for them,
// whatever the order of static initialisation.
ChromiumSettings& Chromium()
{
    static ChromiumSettings settings;
    return settings;
}

// The common gate of `js`, `screenshot` and `call`: it returns a usable page or throws a
// CommandError that says what is missing, testing the engine, then the page's existence, then its
// state.
std::shared_ptr<Emulator::ChromiumBrowser> Page()
{
    if (!Chromium().useChromium)
        throw CommandError("the palette's browser is in-process; start with --browser chromium");
    std::shared_ptr<Emulator::ChromiumBrowser> page = Emulator::NewestChromiumBrowser();
    if (!page)
        throw CommandError("no palette browser yet: open the palette first (menu)");
    if (!page->IsUsable())
        throw CommandError("the browser is not usable: " + page->GetState());
    return page;
}

// The value of `expression` in the page once it has loaded, its Promise awaited.
Json Evaluate(const std::string& expression)
{
    // Holding the shared pointer keeps the browser object alive through the wait and the
    // evaluation, even if the palette lets go of it meanwhile.
    std::shared_ptr<Emulator::ChromiumBrowser> page = Page();
    page->WaitForLoad(PageTimeout);
    const Emulator::ChromiumBrowser::Evaluation evaluation = page->Evaluate(expression, PageTimeout);
    if (!evaluation.ok)
        throw CommandError(evaluation.error);
    return Json::parse(evaluation.value, nullptr, false);
}

// `call` through the page: the function runs as the page would call it.
ScriptCallResult CallInPage(const std::string& objectName, const std::string& function,
                            const std::optional<std::string>& argumentJSON)
{
    // Failures are reported in the answer and not thrown, including those Page() and Evaluate
    // raise.
    ScriptCallResult answer;
    try {
        // The argument is pasted into the expression as source text, so it must first parse as
        // JSON; otherwise arbitrary script text would become part of the call.
        if (argumentJSON && Json::parse(*argumentJSON, nullptr, false).is_discarded())
            throw CommandError("the argument is not JSON");
        // Dumping the names as JSON puts them in quotes and escapes them. Object X, function go
        // and argument {"n":1} give globalThis["X"]["go"]({"n":1}); without an argument the
        // parentheses stay empty.
        const std::string expression = "globalThis[" + Json(objectName).dump() + "][" + Json(function).dump() + "](" +
                                       (argumentJSON ? *argumentJSON : std::string()) + ")";
        answer.result = Evaluate(expression);
        answer.ok = true;
    } catch (const std::exception& error) {
        answer.error = error.what();
    }
    return answer;
}

// --browser-size: the palette's page, what `screenshot` saves, at exactly this size. The window
// is made that size and taller by its bars (Chromium takes the last of repeated switches), so a
// headed one shows the page whole.
void SetBrowserSize(const std::string& value)
{
    unsigned width = 0, height = 0;
    char separator = 0, extra = 0;
    // `extra` detects trailing text: "400x700" fills three fields and passes, "400x700px" fills
    // four and is refused. The upper bound also keeps the later casts to int and the addition of
    // 100 within range.
    if (std::sscanf(value.c_str(), "%u%c%u%c", &width, &separator, &height, &extra) != 3 || separator != 'x' ||
        width < 100 || height < 100 || width > 8192 || height > 8192)
        throw CommandError("--browser-size: the size must read WIDTHxHEIGHT in pixels (100 to 8192), not \"" + value +
                           "\"");
    Chromium().options.pageWidth = int(width);
    Chromium().options.pageHeight = int(height);
    // The 100 pixels are the allowance for the window's bars: 400x700 asks for a window of 400,800
    // while the page itself stays 400x700.
    Chromium().options.extraArguments.push_back("--window-size=" + std::to_string(width) + "," +
                                                std::to_string(height + 100));
}

// Uses the rest of the line and not its words, so the blanks inside an expression survive.
Json JS(Context&, const CommandLine& line)
{
    if (line.rest.empty())
        throw CommandError("usage: js EXPRESSION");
    return Json{{"value", Evaluate(line.rest)}};
}

// The file name must be a single word; a path with blanks is split into several and gets the usage
// error.
Json Screenshot(Context&, const CommandLine& line)
{
    if (line.words.size() != 1)
        throw CommandError("usage: screenshot FILE");
    std::shared_ptr<Emulator::ChromiumBrowser> page = Page();
    // Waits for the load first, so that the picture is not asked for while the page is still
    // loading.
    page->WaitForLoad(PageTimeout);
    std::string error;
    if (!page->Screenshot(line.words[0], &error))
        throw CommandError(error);
    return Json{{"file", line.words[0]}};
}

// Answers in every state instead of throwing: the members grow from the engine alone, through "no
// page yet", to the page's full counters.
Json Browser(Context& context, const CommandLine&)
{
    Json answer = {{"engine", Chromium().useChromium ? "chromium" : "inprocess"}};
    if (Chromium().server)
        answer["server"] = Chromium().server->GetBaseURL();
    // Either the value of --webapp or, with --serve-webapp, the address Start put in its place.
    answer["webapp"] = context.settings.webAppURL;
    if (!Chromium().useChromium)
        return answer;
    // Asks for the newest browser directly and not through Page(), which would throw for an
    // unusable one, just when its state is of interest.
    std::shared_ptr<Emulator::ChromiumBrowser> page = Emulator::NewestChromiumBrowser();
    if (!page) {
        answer["state"] = "no page yet";
        return answer;
    }
    answer["state"] = page->GetState();
    answer["url"] = page->GetURL();
    answer["origin"] = page->GetAppOrigin();
    answer["honouredCalls"] = page->GetHonouredCallCount();
    answer["refusedCalls"] = page->GetRefusedCallCount();
    // Answers whose calling document had gone, and call-backs while the page was not the app's.
    answer["droppedReplies"] = page->GetDroppedReplyCount();
    answer["droppedCallBacks"] = page->GetDroppedCallBackCount();
    answer["freshPages"] = page->GetRevivalCount();
    return answer;
}

// As a start hook this runs before the add-on is loaded, so the web application's address and the
// browser engine are in place by the time the add-on can open its palette.
void Start(Context& context)
{
    ChromiumSettings& chromium = Chromium();
    // Independent of the engine: the folder is served for the in-process browser as well.
    if (chromium.serveWebApp) {
        chromium.server = std::make_unique<Emulator::StaticFileServer>();
        const std::string folder = Emulator::ProjectSourceFolder() + "/WebApp";
        std::string error;
        if (!chromium.server->ServeFolder(folder))
            throw CommandError("cannot serve " + folder);
        // The base URL is read only after a successful start. It then replaces whatever --webapp
        // had set.
        if (!chromium.server->Start(&error))
            throw CommandError(error);
        context.settings.webAppURL = chromium.server->GetBaseURL() + "index.html";
        std::cerr << "dornavel-host: serving " << folder << " at " << chromium.server->GetBaseURL() << "\n";
    }
    if (chromium.useChromium) {
        // The recorded Chromium options are used only here, so --headed, --browser-size and
        // --chromium have no effect without --browser chromium.
        Emulator::InstallChromiumBrowserEngine(chromium.options);
        // From now on `call` runs through CallInPage instead of the registry's in-process default.
        SetScriptCaller(CallInPage);
    }
}

// Resetting the server is harmless when --serve-webapp was not given, as the pointer is then null.
void Stop(Context&)
{
    // The add-on is unloaded by now, and with its palette the browser.
    Chromium().server.reset();
}

// Runs during static initialisation and only fills the registry; the handlers themselves run
// later, when options are parsed and commands arrive.
const Registrar registrar([] {
    RegisterOption(
        "--browser", true,
        [](const std::string& value) {
            if (value != "inprocess" && value != "chromium")
                throw CommandError("--browser takes inprocess or chromium");
            Chromium().useChromium = value == "chromium";
        },
        "inprocess|chromium  the palette's browser engine (default inprocess)");
    RegisterOption(
        "--headed", false, [](const std::string&) { Chromium().options.headed = true; },
        "  show Chromium in a window instead of headless");
    RegisterOption("--browser-size", true, SetBrowserSize,
                   "WIDTHxHEIGHT  the palette's page in pixels (default: Chromium's 1024x768 window), e.g. 400x700");
    RegisterOption(
        "--chromium", true, [](const std::string& value) { Chromium().options.binary = value; },
        "PATH  the Chromium binary (default /usr/lib/chromium/chromium)");
    RegisterOption(
        "--serve-webapp", false, [](const std::string&) { Chromium().serveWebApp = true; },
        "  serve WebApp/ on a loopback port and load it as the web application");
    RegisterStartHook(Start);
    RegisterStopHook(Stop);
    RegisterCommand("js", JS, "js EXPRESSION  evaluate in the palette's Chromium page, Promise awaited");
    RegisterCommand("screenshot", Screenshot, "screenshot FILE  save the palette's Chromium page as PNG");
    RegisterCommand("browser", Browser, "browser  the palette's browser engine and its state");
});

}  // namespace

}  // namespace Console
