// The loopback static server, on cpp-httplib.
#include "Servers/StaticFileServer.hpp"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace Emulator {

struct StaticFileServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::string>> pages;  // path: content, type
};

StaticFileServer::StaticFileServer() : impl(std::make_unique<Impl>())
{
    // One request per connection: a browser keeps idle connections open, and Stop would wait for
    // them to time out.
    impl->server.set_keep_alive_max_count(1);
    // The browser also opens connections ahead of need and leaves them silent. The kernel hands
    // a connection over only once its request has arrived, so that no worker sits on a silent one
    // (and Stop need not wait for it to time out).
    impl->server.set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const int seconds = 30;
        setsockopt(socket, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
    });
    // Pages held in memory come before the folder's files.
    impl->server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(impl->mutex);
        auto found = impl->pages.find(request.path);
        if (found == impl->pages.end())
            return httplib::Server::HandlerResponse::Unhandled;
        response.set_content(found->second.first, found->second.second.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    // A page under test must always see the files as they are now.
    impl->server.set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& response) { response.set_header("Cache-Control", "no-store"); });
}

StaticFileServer::~StaticFileServer()
{
    Stop();
}

bool StaticFileServer::ServeFolder(const std::string& folder)
{
    return impl->server.set_mount_point("/", folder);
}

void StaticFileServer::AddPage(const std::string& path, const std::string& content, const std::string& contentType)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->pages[path] = {content, contentType};
}

bool StaticFileServer::Start(std::string* error)
{
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0) {
        if (error)
            *error = "cannot bind a port on 127.0.0.1";
        return false;
    }
    impl->thread = std::thread([this] { impl->server.listen_after_bind(); });
    // stop() only works on a running server, so Start returns once it runs (connections made
    // meanwhile wait in the listen queue anyway).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl->server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!impl->server.is_running()) {
        if (error)
            *error = "the static server did not start";
        return false;
    }
    return true;
}

void StaticFileServer::Stop()
{
    if (impl->thread.joinable()) {
        impl->server.stop();
        impl->thread.join();
    }
}

int StaticFileServer::GetPort() const
{
    return impl->port;
}

std::string StaticFileServer::GetBaseURL() const
{
    return "http://127.0.0.1:" + std::to_string(impl->port) + "/";
}

}  // namespace Emulator
