// The listening socket on 127.0.0.1 and a thread per connection. It can stop listening (new
// connections are refused by the system) and listen again on the same port.
#pragma once

#include "ServiceServer.hpp"
#include "StopSignal.hpp"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace DornavelService {

class Listener {
public:
    Listener(ServiceServer& server, StopSignal& stop);
    // Stop()
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Listens on 127.0.0.1 at a port the system chooses and starts accepting.
    bool Start(std::string* error);
    int Port() const { return port; }

    // Closes the listening socket: once this returns, connection attempts are refused.
    // Connections already accepted go on.
    void Refuse();
    // Listens again on the same port.
    bool Accept(std::string* error);
    bool IsAccepting();
    std::size_t OpenConnections();

    // Stops accepting, ends every connection (and every delay or stall on one) and joins the threads.
    void Stop();

private:
    struct Worker {
        std::thread thread;
        int socket = -1;  // -1 once closed; guarded by workersMutex
        std::atomic<bool> finished{false};
    };

    void AcceptLoop();
    void StartWorker(int socket);
    void ReapFinished();
    bool OpenSocket(std::string* error);  // under mutex
    void Wake();

    ServiceServer& server;
    StopSignal& stop;
    int port = 0;
    int wakeFd = -1;
    std::thread acceptThread;

    std::mutex mutex;  // guards the fields below
    std::condition_variable changed;
    int listenFd = -1;
    bool wantListening = true;
    bool stopping = false;

    std::mutex workersMutex;
    std::list<std::unique_ptr<Worker>> workers;
};

}  // namespace DornavelService
