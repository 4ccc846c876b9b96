// The control commands that tests send on standard input, one a line, each answered with one line
// of JSON (the commands are listed in the --help text).
#pragma once

#include "FaultRules.hpp"
#include "Listener.hpp"
#include "RequestLog.hpp"
#include "StopSignal.hpp"
#include "Storage.hpp"

#include <string>
#include <vector>

namespace DornavelService {

class ControlChannel {
public:
    ControlChannel(std::string url, std::vector<std::string> pageOrigins, Listener& listener, RequestLog& log,
                   FaultRules& faults, Storage& storage, StopSignal& silences)
        : url(std::move(url)), pageOrigins(std::move(pageOrigins)), listener(listener), log(log), faults(faults),
          storage(storage), silences(silences)
    {
    }

    // The answer line (without its newline); QUIT becomes true for "quit".
    std::string Handle(const std::string& line, bool* quit);

private:
    std::string url;
    std::vector<std::string> pageOrigins;
    Listener& listener;
    RequestLog& log;
    FaultRules& faults;
    Storage& storage;
    StopSignal& silences;
};

}  // namespace DornavelService
