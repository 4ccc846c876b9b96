// The loopback static server: the folder's files and the pages held in memory, and nothing from
// outside the folder, whatever the request's path says.
#include "ChromiumTestSupport.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// The whole answer to one request sent as it is written (no client tidies the path), or empty.
std::string RawRequest(int port, const std::string& path)
{
    // Close-on-exec keeps the socket from being inherited by programs the test process starts.
    const int socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return std::string();
    // Zeroed first, then port and address are stored in network byte order, as connect expects.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // The path goes in unchanged, dots and escapes included. "Connection: close" asks the
        // server to hang up after its answer, which is how the loop below learns that the answer
        // is complete.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (write(socketFd, request.data(), request.size()) == ssize_t(request.size())) {
            // One deadline for the whole answer, so a server that sends a few bytes at a time
            // cannot stretch the wait beyond ten seconds.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            char buffer[4096];
            for (;;) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                pollfd fd = {socketFd, POLLIN, 0};
                // The check for time left must come before poll, which takes a negative timeout as
                // "wait forever". On a timeout or an error, what has arrived so far is returned.
                if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0)
                    break;
                // Zero means the server closed the connection, a negative value an error; both end
                // the answer.
                const ssize_t got = read(socketFd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                answer.append(buffer, std::size_t(got));
            }
        }
    }
    close(socketFd);
    return answer;
}

// Serves root/site and puts secret.txt one level above it, so that a single ".." that got through
// would reach the secret.
class StaticFileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates site and sub in one call; it must come first because ofstream does not create
        // missing folders.
        std::filesystem::create_directories(root / "site/sub");
        std::ofstream(root / "secret.txt") << "SECRET-OUTSIDE";
        std::ofstream(root / "site/index.html") << "SITE-INDEX";
        std::ofstream(root / "site/sub/inner.txt") << "SITE-INNER";
        server = ChromiumTesting::StartServer(root / "site");
        server->AddPage("/memory.html", "FROM-MEMORY");
        server->AddPage("/index.html", "MEMORY-WINS");
    }

    // Declared before the server and so destroyed after it: the folder outlives the server that
    // reads from it.
    HostTesting::TemporaryFolder root{"dornavel-static"};
    std::unique_ptr<Emulator::StaticFileServer> server;
};

TEST_F(StaticFileServerTest, ServesTheFolderAndThePagesHeldInMemory)
{
    struct Case {
        const char* path;
        const char* body;
    };
    const Case cases[] = {
        {"/sub/inner.txt", "SITE-INNER"},
        {"/memory.html", "FROM-MEMORY"},
        {"/index.html", "MEMORY-WINS"},  // a page in memory comes before the file of that name
    };
    for (const Case& c : cases) {
        const std::string answer = RawRequest(server->GetPort(), c.path);
        // rfind with position 0 matches only at the very start, so this tests the status line and
        // not some later text.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << c.path << ": " << answer;
        EXPECT_NE(answer.find(c.body), std::string::npos) << c.path << ": " << answer;
        EXPECT_NE(answer.find("Cache-Control: no-store"), std::string::npos) << c.path << ": " << answer;
    }
}

TEST_F(StaticFileServerTest, NoPathReachesAFileOutsideTheFolder)
{
    // In "/sub/../../secret.txt" the first ".." leads back to site and the second to root, where
    // the secret lies. The other paths aim at the same file in different spellings.
    const char* const paths[] = {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/%2e%2e/secret.txt",  // dots written as escapes
        "/sub/%2E%2E/%2E%2E/secret.txt",
        "/..%2fsecret.txt",           // the separator written as an escape
        "/sub/..%5c..%5csecret.txt",  // backslashes
        "//../secret.txt",
    };
    for (const char* path : paths) {
        const std::string answer = RawRequest(server->GetPort(), path);
        // Checks the content as well as the status, so the secret may not appear in an error
        // answer either; which error status comes back is left open.
        EXPECT_EQ(answer.find("SECRET-OUTSIDE"), std::string::npos) << path << ": " << answer;
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), std::string::npos) << path << ": " << answer;
    }
}

}  // namespace
