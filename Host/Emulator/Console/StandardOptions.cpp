// The console's own command-line options, and the project generator that runs instead of it.
#include "ConsoleRegistry.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace Console {

namespace {

// Writes a generated project and ends the program: the option is a tool, not a console start.
void GenerateProjectFile(const std::vector<std::string>& values)
{
    // The option is registered with two values, N and FILE, which are read here by position.
    const std::string& countText = values[0];
    const std::string& path = values[1];
    std::size_t count = 0;
    std::size_t used = 0;
    try {
        count = std::stoul(countText, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoul stops at the first character it cannot use: "12x" gives used 2 against a size of 3 and
    // is refused. Text without a number, or with one too large, throws and leaves used at 0. The
    // minus sign needs its own test because stoul accepts it and wraps the value round.
    if (used == 0 || used != countText.size() || countText[0] == '-')
        throw CommandError("--generate-project: the element count must be a number, not \"" + countText + "\"");
    // Written beside the target and renamed over it: a failed run leaves an existing file whole.
    const std::string text = Emulator::WriteProjectText(Emulator::GenerateProject(count));
    // mkstemp replaces the six X characters in place, so temporary then holds the real name for
    // the rename or unlink. Being in the target's folder lets the rename replace the target in one
    // step.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw CommandError("--generate-project: cannot write beside " + path + ": " + std::strerror(errno));
    std::string failure;
    // Only the first failure is kept, so a later failing close does not hide the write that went
    // wrong. It reads errno, so it has to be called directly after the failing step.
    auto fail = [&failure](const char* step) {
        if (failure.empty())
            failure = std::string(step) + ": " + std::strerror(errno);
    };
    // mkstemp makes the file private; a project file gets the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // file gets 0666 & ~022 = 0644.
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0)
        fail("fchmod");
    // write may take only part of the text: if 4 of 10 bytes go out, the next round sends 6 from
    // offset 4. An interrupted call is repeated; a count of 0 is a failure, so the loop cannot
    // spin.
    for (std::size_t done = 0; failure.empty() && done < text.size();) {
        const ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count > 0)
            done += std::size_t(count);
        else if (count == 0 || errno != EINTR)
            fail("write");
    }
    // Runs after a failed write too, so the descriptor is released. Its own result counts, since a
    // write error may show only at the close.
    if (close(fd) != 0)
        fail("close");
    if (failure.empty() && rename(temporary.c_str(), path.c_str()) != 0)
        fail("rename");
    if (!failure.empty()) {
        // The message was already captured in failure, so unlink may change errno.
        unlink(temporary.c_str());
        throw CommandError("--generate-project: cannot write " + path + ": " + failure);
    }
    std::cerr << "dornavel-host: wrote a project of " << count << " elements to " << path << std::endl;
    std::exit(EXIT_SUCCESS);
}

void SetTo(std::string* field, const char* option, const std::string& value)
{
    if (value.empty())
        throw CommandError(std::string(option) + " needs a non-empty value");
    *field = value;
}

void SetUnloadWait(Settings& settings, const std::string& value)
{
    std::size_t used = 0;
    // The check below is written as !(seconds >= 0.0) so that "nan", which stod accepts, is
    // refused as well; infinity fails the upper limit.
    double seconds = -1.0;
    try {
        seconds = std::stod(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // A day is more than any transfer needs; the limit keeps the deadline arithmetic finite.
    if (used == 0 || used != value.size() || !(seconds >= 0.0) || seconds > 86400.0)
        throw CommandError("--unload-wait: the wait must be a number of seconds from 0 to 86400, not \"" + value +
                           "\"");
    // Rounded to whole milliseconds: 0.25 becomes 250.
    settings.unloadWait = std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

void SetWindowSize(Settings& settings, const std::string& value)
{
    unsigned width = 0, height = 0;
    char separator = 0, extra = 0;
    // Exactly three conversions are wanted. "800x600" gives 3, "800" gives 1, and "800x600px"
    // fills extra and gives 4. The upper bound of 32767 is what lets both numbers fit in Int16
    // below.
    if (std::sscanf(value.c_str(), "%u%c%u%c", &width, &separator, &height, &extra) != 3 || separator != 'x' ||
        width < 1 || height < 1 || width > 32767 || height > 32767)
        throw CommandError("--window-size: the size must read WIDTHxHEIGHT in pixels (1 to 32767), not \"" + value +
                           "\"");
    settings.windowWidth = Int16(width);
    settings.windowHeight = Int16(height);
}

// NAME=VALUE, VALUE a whole number from 1 up.
void AddLimit(Settings& settings, const std::string& value)
{
    const std::size_t equals = value.find('=');
    const std::string number = equals == std::string::npos ? std::string() : value.substr(equals + 1);
    char* end = nullptr;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise refuse a good value.
    errno = 0;
    // An empty or negative number skips strtoull, which would wrap a negative one; parsed stays 0
    // and the check below refuses it. For "a=64k" parsed is 64 but end stops at the k, so that is
    // refused too.
    const unsigned long long parsed = number.empty() || number[0] == '-' ? 0 : std::strtoull(number.c_str(), &end, 10);
    if (equals == 0 || equals == std::string::npos || parsed == 0 || errno != 0 || end == nullptr || *end != '\0')
        throw CommandError("--limit: NAME=VALUE with a whole number from 1 up, not \"" + value + "\"");
    // A name given twice is appended twice; whether such a limit exists is not checked here.
    settings.limits.emplace_back(value.substr(0, equals), std::uint64_t(parsed));
}

const Registrar registrar([] {
    // The handlers run after this lambda has returned. Their captures stay valid because settings
    // is itself a reference, so they are bound to the object that GetSettings returns.
    Settings& settings = GetSettings();
    RegisterOption(
        "--project", true, [&settings](const std::string& value) { SetTo(&settings.projectPath, "--project", value); },
        "FILE  the project file to open (default: an empty untitled project)");
    RegisterOption(
        "--data-root", true, [&settings](const std::string& value) { SetTo(&settings.dataRoot, "--data-root", value); },
        "DIR  user documents live in DIR/GRAPHISOFT, the add-on's data in DIR/Dornavel/ArchiCAD");
    RegisterOption(
        "--temp-root", true, [&settings](const std::string& value) { SetTo(&settings.tempRoot, "--temp-root", value); },
        "DIR  the host's temporary folder");
    RegisterOption(
        "--language", true, [&settings](const std::string& value) { SetTo(&settings.language, "--language", value); },
        "CODE  the host's language code, e.g. ENG or GER");
    RegisterOption(
        "--addon", true, [&settings](const std::string& value) { SetTo(&settings.addOnPath, "--addon", value); },
        "PATH  the add-on module to load");
    RegisterOption(
        "--service", true, [&settings](const std::string& value) { SetTo(&settings.serviceURL, "--service", value); },
        "URL  the service API base URL handed to the add-on");
    RegisterOption(
        "--webapp", true, [&settings](const std::string& value) { SetTo(&settings.webAppURL, "--webapp", value); },
        "URL  the web application URL handed to the add-on");
    RegisterOption(
        "--unload-wait", true, [&settings](const std::string& value) { SetUnloadWait(settings, value); },
        "SECONDS  how long quit waits for the add-on to let go of its module (default 30)");
    RegisterOption(
        "--window-size", true, [&settings](const std::string& value) { SetWindowSize(settings, value); },
        "WIDTHxHEIGHT  the 3D window's size in pixels (default 800x600)");
    RegisterOption(
        "--limit", true, [&settings](const std::string& value) { AddLimit(settings, value); },
        "NAME=VALUE  set one of the add-on's named limits (repeatable; `limits` lists them)");
    RegisterMultiValueOption("--generate-project", 2, GenerateProjectFile,
                             "N FILE  write a generated project of N elements to FILE and exit");
});

}  // namespace

}  // namespace Console
