// A static web server on loopback with an ephemeral port: serves a folder (the reference web app)
// and pages held in memory, for the console's --serve-webapp and for tests.
#pragma once

#include <memory>
#include <string>

namespace Emulator {

class StaticFileServer {
public:
    StaticFileServer();
    // Stops serving and joins the server's thread.
    ~StaticFileServer();
    StaticFileServer(const StaticFileServer&) = delete;
    StaticFileServer& operator=(const StaticFileServer&) = delete;

    // Before Start: the folder served under "/" and pages served from memory (they win).
    bool ServeFolder(const std::string& folder);
    void AddPage(const std::string& path, const std::string& content,
                 const std::string& contentType = "text/html; charset=utf-8");
    // Binds 127.0.0.1 on a free port and serves from a thread of its own.
    bool Start(std::string* error);
    void Stop();

    int GetPort() const;
    // "http://127.0.0.1:PORT/"
    std::string GetBaseURL() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Emulator
