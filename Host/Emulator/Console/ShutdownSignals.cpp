// The console's shutdown signals, read through a signalfd.
#include "ShutdownSignals.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace Console {

namespace {

sigset_t ShutdownSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

}  // namespace

std::atomic<int> ShutdownSignals::received{0};

ShutdownSignals::~ShutdownSignals()
{
    // Without a Watch call there is no thread to stop. Otherwise the byte makes stopPipe[0]
    // readable, which wakes the poll; its value does not matter. The join must come before the
    // closes below, because the thread still uses the descriptors.
    if (watcher.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
        watcher.join();
    }
    for (int fd : {signalFd, stopPipe[0], stopPipe[1]})
        if (fd >= 0)
            close(fd);
}

bool ShutdownSignals::Block()
{
    const sigset_t set = ShutdownSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    // Blocking comes first: a signal that is not blocked would take its default action instead of
    // waiting to be read here.
    signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    return signalFd >= 0 && pipe2(stopPipe, O_CLOEXEC) == 0;
}

void ShutdownSignals::Watch(std::function<void(int signal)> onSignal)
{
    watcher = std::thread([this, onSignal = std::move(onSignal)] {
        for (;;) {
            // The timeout of -1 waits without end, so only a signal or the destructor's byte wakes
            // the thread.
            pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The stop pipe is looked at first, so a stop wins over a signal that arrives together
            // with it.
            if (fds[1].revents != 0)
                return;
            signalfd_siginfo info;
            if (read(signalFd, &info, sizeof info) != ssize_t(sizeof info))
                continue;
            int none = 0;
            // Only the first one counts; a second signal while the console ends changes nothing.
            if (received.compare_exchange_strong(none, int(info.ssi_signo)))
                onSignal(int(info.ssi_signo));
        }
    });
}

int ShutdownSignals::Received()
{
    return received.load();
}

void ShutdownSignals::RaiseReceived()
{
    const int signal = received.load();
    if (signal == 0)
        return;
    // Reading the descriptor consumed the signal, so it is raised anew. The default action is
    // restored and the signal unblocked first; while blocked it would only stay pending.
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

}  // namespace Console
