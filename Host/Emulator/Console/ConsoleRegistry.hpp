// The console's own view of its registry: what the start-up and the command loop read. Commands
// and options are added through ConsoleCommands.hpp only.
#pragma once

#include "ConsoleCommands.hpp"

#include <map>

namespace Console {

struct CommandEntry {
    CommandHandler handler;
    std::string usage;
};

struct OptionEntry {
    int valueCount = 0;
    MultiValueOptionHandler handler;
    std::string help;
};

const std::map<std::string, CommandEntry>& Commands();
const std::map<std::string, OptionEntry>& Options();
const std::vector<StartHook>& StartHooks();
const std::vector<StopHook>& StopHooks();

// The settings the options fill.
Settings& GetSettings();

// Splits a line into the command's name, its words and the text after the name.
CommandLine SplitCommandLine(const std::string& line);

}  // namespace Console
