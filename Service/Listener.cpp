// The listener and its connection threads.
#include "Listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace DornavelService {

Listener::Listener(ServiceServer& server, StopSignal& stop) : server(server), stop(stop) {}

// The descriptor is closed only after Stop() has joined the accept thread, which polls it.
Listener::~Listener()
{
    Stop();
    if (wakeFd >= 0)
        close(wakeFd);
}

bool Listener::OpenSocket(std::string* error)
{
    // Non-blocking, so that a connection which vanishes between poll and accept4 cannot hold the
    // accept thread in accept4, where Wake() would not reach it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("cannot create a socket: ") + std::strerror(errno);
        return false;
    }
    // Listening again on the port of connections that are still closing.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // PORT is 0 on the first call, which lets the system choose. The number read back below is
    // kept, so later calls bind the same port again.
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listenFd = fd;
    return true;
}

bool Listener::Start(std::string* error)
{
    // Created before the thread starts, because AcceptLoop polls it from its first round.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        *error = std::string("cannot create an event descriptor: ") + std::strerror(errno);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!OpenSocket(error))
            return false;
    }
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void Listener::Wake()
{
    // The write adds to the event counter, which stays readable until it is drained. A wake sent
    // just before poll begins is therefore not lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

// Holds the mutex except while polling and accepting. Only this thread closes listenFd, so the
// descriptor it polls cannot be closed and reused by another thread meanwhile.
void Listener::AcceptLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!wantListening && listenFd >= 0) {
            close(listenFd);
            listenFd = -1;
            changed.notify_all();
        }
        if (listenFd < 0) {
            // Sleeps until Accept() has opened a socket or Stop() has set the flag; the loop then
            // checks both again.
            changed.wait(lock);
            continue;
        }
        const int fd = listenFd;
        lock.unlock();
        pollfd entries[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = poll(entries, 2, -1);
        if (ready > 0 && (entries[1].revents & POLLIN) != 0) {
            // One read resets the counter however many wakes came in. Left undrained, poll would
            // return at once every time.
            std::uint64_t count;
            [[maybe_unused]] const ssize_t drained = read(wakeFd, &count, sizeof count);
        }
        int client = -1;
        if (ready > 0 && (entries[0].revents & POLLIN) != 0)
            client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            StartWorker(client);
            ReapFinished();
        }
        lock.lock();
    }
    if (listenFd >= 0) {
        close(listenFd);
        listenFd = -1;
    }
    changed.notify_all();
}

void Listener::StartWorker(int socket)
{
    // Held until the thread member is assigned. The new thread needs the same lock to close its
    // socket, so it cannot be marked finished, and joined, before that.
    std::lock_guard<std::mutex> lock(workersMutex);
    workers.push_back(std::make_unique<Worker>());
    Worker* worker = workers.back().get();
    worker->socket = socket;
    worker->thread = std::thread([this, worker, socket] {
        server.ServeConnection(socket);
        {
            // Closed under the lock, so that Stop never shuts down a number the system has
            // already given to another descriptor.
            std::lock_guard<std::mutex> closing(workersMutex);
            close(socket);
            worker->socket = -1;
        }
        // The thread's last use of the worker: once this is set, ReapFinished may join the thread
        // and free the worker.
        worker->finished = true;
    });
}

void Listener::ReapFinished()
{
    std::list<std::unique_ptr<Worker>> done;
    {
        std::lock_guard<std::mutex> lock(workersMutex);
        for (auto worker = workers.begin(); worker != workers.end();) {
            // Taken before the splice, which moves the node into DONE; stepping on from it
            // afterwards would walk the wrong list.
            auto next = std::next(worker);
            if ((*worker)->finished)
                done.splice(done.end(), workers, worker);
            worker = next;
        }
    }
    for (auto& worker : done)
        worker->thread.join();
}

void Listener::Refuse()
{
    std::unique_lock<std::mutex> lock(mutex);
    wantListening = false;
    // The socket is not closed here, since the accept thread may be polling it. That thread is
    // woken, closes it and signals back; a Stop() meanwhile also ends the wait.
    Wake();
    changed.notify_all();
    changed.wait(lock, [this] { return listenFd < 0 || stopping; });
}

bool Listener::Accept(std::string* error)
{
    std::lock_guard<std::mutex> lock(mutex);
    wantListening = true;
    if (listenFd < 0 && !OpenSocket(error))
        return false;
    changed.notify_all();
    return true;
}

bool Listener::IsAccepting()
{
    std::lock_guard<std::mutex> lock(mutex);
    return listenFd >= 0;
}

std::size_t Listener::OpenConnections()
{
    std::lock_guard<std::mutex> lock(workersMutex);
    std::size_t open = 0;
    // Finished workers stay in the list until the next connection or Stop(), so open sockets are
    // counted instead of entries.
    for (const auto& worker : workers)
        open += worker->socket >= 0 ? 1 : 0;
    return open;
}

void Listener::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    // The accept thread is joined first, so no worker can be added after the list is taken below.
    // A second call finds nothing to join.
    if (acceptThread.joinable()) {
        Wake();
        acceptThread.join();
    }
    stop.Stop();
    std::list<std::unique_ptr<Worker>> all;
    {
        std::lock_guard<std::mutex> lock(workersMutex);
        // Wakes every read, write and wait for the next request.
        for (const auto& worker : workers) {
            if (worker->socket >= 0)
                shutdown(worker->socket, SHUT_RDWR);
        }
        // The joins run on a list of their own without the lock, because each worker needs
        // workersMutex to close its socket before it can end.
        all.swap(workers);
    }
    for (auto& worker : all)
        worker->thread.join();
}

}  // namespace DornavelService
