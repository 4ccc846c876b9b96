// The command line of dornavel-service.
#pragma once

#include <string>
#include <vector>

namespace DornavelService {

struct Options {
    std::string root;
    std::string token;
    std::vector<std::string> seeds;
    std::vector<std::string> pageOrigins;  // normalized; browsers' requests from others are refused
    std::string certificateFile;
    std::string keyFile;
    bool help = false;
};

// False, with the reason, for a command line that cannot be served.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The --help text: options, output lines and control commands.
const char* HelpText();

}  // namespace DornavelService
