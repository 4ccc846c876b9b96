// dornavel-service: the local stand-in of the collaboration service that tests, benchmarks and
// the demo start. Its first output line is its base URL; control commands arrive on standard input.
#include "ControlChannel.hpp"
#include "Listener.hpp"
#include "Options.hpp"
#include "ServiceServer.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

using namespace DornavelService;

namespace {

// Writes one line to standard output at once (the reader waits for whole lines).
void PrintLine(const std::string& line)
{
    std::cout << line << '\n' << std::flush;
}

// Reads control lines until the input ends, "quit" or a stop signal.
void RunControl(ControlChannel& control, int signals)
{
    std::string pending;
    char buffer[4096];
    bool quit = false;
    while (!quit) {
        pollfd entries[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((entries[1].revents & POLLIN) != 0)
            return;
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        pending.append(buffer, std::size_t(count));
        for (std::size_t end = pending.find('\n'); end != std::string::npos && !quit; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find_first_not_of(' ') == std::string::npos)
                continue;
            PrintLine(control.Handle(line, &quit));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::cerr << "dornavel-service: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << HelpText();
        return 0;
    }

    // Stop signals are read on a descriptor by the control loop, so every thread started below
    // has them blocked; a peer that goes away must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<TlsContext> tls;
    if (!options.certificateFile.empty()) {
        tls = TlsContext::Load(options.certificateFile, options.keyFile, &error);
        if (!tls) {
            std::cerr << "dornavel-service: " << error << '\n';
            return 1;
        }
    }
    std::unique_ptr<Storage> storage = Storage::Open(options.root, &error);
    if (!storage) {
        std::cerr << "dornavel-service: " << error << '\n';
        return 1;
    }
    std::vector<StoredFile> seeded;
    for (const std::string& file : options.seeds) {
        StoredFile stored;
        if (!storage->SeedResource(file, &stored, &error)) {
            std::cerr << "dornavel-service: --seed: " << error << '\n';
            return 1;
        }
        seeded.push_back(stored);
    }

    RequestLog log;
    FaultRules faults;
    StopSignal stop;
    ServiceServer server(options.token, options.pageOrigins, *storage, log, faults, stop, tls.get());
    Listener listener(server, stop);
    if (!listener.Start(&error)) {
        std::cerr << "dornavel-service: " << error << '\n';
        return 1;
    }
    const std::string url =
        std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(listener.Port()) + BasePath;
    PrintLine(url);
    for (std::size_t i = 0; i < seeded.size(); ++i)
        PrintLine(seeded[i].id + " " + options.seeds[i]);

    ControlChannel control(url, options.pageOrigins, listener, log, faults, *storage, stop);
    RunControl(control, signals);
    listener.Stop();
    return 0;
}
