// The connection stream.
#include "ConnectionStream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace DornavelService {

namespace {

// Moves one connection's bytes between its socket or TLS session and the HTTP library, with
// bookkeeping for each request. Incoming bytes go through Receive, often by way of the buffer, and
// Account sorts them into head and body as the caller takes them. Outgoing bytes go through write,
// which passes them on whole unless Shape has asked for faults. BeginRequest has to come before
// each request and Shape after it, before the answer; a cut lasts for the rest of the connection.
constexpr std::size_t ReadBufferSize = 64 * 1024;
// A head longer than this is not kept whole (cpp-httplib refuses such requests anyway).
constexpr std::size_t MaxHeadBytes = 1024 * 1024;

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    ip = text;
}

// Looks at the tail only, as Account calls it after every byte of the head. Lines ending in a bare
// newline are accepted too.
bool EndsHead(const std::string& text)
{
    const std::size_t n = text.size();
    return (n >= 4 && text.compare(n - 4, 4, "\r\n\r\n") == 0) || (n >= 2 && text.compare(n - 2, 2, "\n\n") == 0);
}

}  // namespace

ConnectionStream::ConnectionStream(int socket, SSL* session, StopSignal& stop)
    : fd(socket), session(session), stop(stop), buffer(ReadBufferSize)
{
}

ConnectionStream::~ConnectionStream()
{
    // The session is owned here, the socket is not: the descriptor stays open.
    if (session != nullptr)
        SSL_free(session);
}

bool ConnectionStream::Poll(short events, int timeoutMs) const
{
    pollfd entry = {fd, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, timeoutMs);
        // A signal restarts the wait with the full time-out. A hang-up also counts as ready, and
        // the read that follows reports it.
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

bool ConnectionStream::is_readable() const
{
    // Bytes already in the buffer or decrypted inside the TLS session are invisible to poll, which
    // could wait out its time-out with data at hand.
    if (bufferStart < bufferEnd || (session != nullptr && SSL_pending(session) > 0))
        return true;
    return Poll(POLLIN, int(std::chrono::milliseconds(IoTimeout).count()));
}

bool ConnectionStream::is_writable() const
{
    return !cut && Poll(POLLOUT, int(std::chrono::milliseconds(IoTimeout).count()));
}

bool ConnectionStream::WaitForRequest(std::chrono::milliseconds timeout)
{
    if (stop.IsStopping())
        return false;
    if (bufferStart < bufferEnd || (session != nullptr && SSL_pending(session) > 0))
        return true;
    // Stopping shuts the socket down, which ends this wait too.
    return Poll(POLLIN, int(timeout.count()));
}

ssize_t ConnectionStream::Receive(char* ptr, std::size_t size)
{
    if (session != nullptr) {
        const int count = SSL_read(session, ptr, int(std::min<std::size_t>(size, std::numeric_limits<int>::max())));
        if (count > 0)
            return count;
        // An orderly TLS close becomes 0, as recv reports the end of a plain connection;
        // everything else is an error.
        return SSL_get_error(session, count) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    for (;;) {
        const ssize_t count = recv(fd, ptr, size, 0);
        if (count < 0 && errno == EINTR)
            continue;
        return count;
    }
}

ssize_t ConnectionStream::read(char* ptr, size_t size)
{
    if (size == 0)
        return 0;
    // The socket is read only when the buffer is empty, otherwise newer bytes would overtake those
    // still held.
    if (bufferStart == bufferEnd) {
        // Large reads (the body) go straight to the caller; the head is read a byte at a time
        // and comes from the buffer.
        if (size >= buffer.size()) {
            const ssize_t count = Receive(ptr, size);
            if (count > 0)
                Account(ptr, std::size_t(count));
            return count;
        }
        const ssize_t count = Receive(buffer.data(), buffer.size());
        if (count <= 0)
            return count;
        bufferStart = 0;
        bufferEnd = std::size_t(count);
    }
    const std::size_t count = std::min(size, bufferEnd - bufferStart);
    std::memcpy(ptr, buffer.data() + bufferStart, count);
    bufferStart += count;
    // Bytes are accounted when handed out, not when received, so the start of a following request
    // in the buffer is not counted for this one.
    Account(ptr, count);
    return ssize_t(count);
}

// One block can hold the end of the head and the start of the body: with 10 head bytes
// outstanding, a block of 30 adds 10 to the head and 20 to the body count. Once the head reaches
// its limit, the rest counts as body.
void ConnectionStream::Account(const char* ptr, std::size_t size)
{
    std::size_t used = 0;
    while (!headComplete && used < size) {
        head.push_back(ptr[used++]);
        if (EndsHead(head) || head.size() >= MaxHeadBytes)
            headComplete = true;
    }
    bodyBytes += size - used;
}

// The buffer positions stay untouched because the new request's first bytes may already be there.
void ConnectionStream::BeginRequest()
{
    head.clear();
    headComplete = false;
    bodyBytes = 0;
    shaping = ResponseShaping();
    shaped = false;
    delayPending = stallPending = responseHeadDone = false;
    responseHeadTail.clear();
    bodyWritten = 0;
    responseBytes = 0;
    sequence = 0;
    requestContentType.clear();
    closeAfterAnswer = false;
}

void ConnectionStream::Shape(const ResponseShaping& value)
{
    shaping = value;
    shaped = shaping.Any();
    delayPending = shaping.delayMs > 0;
    stallPending = shaping.stallMs > 0;
    // The search for the head's end starts afresh, so an interim answer sent earlier is not taken
    // for this answer's head. Its bytes stay in responseBytes.
    responseHeadDone = false;
    responseHeadTail.clear();
    bodyWritten = 0;
}

bool ConnectionStream::SendAll(const char* ptr, std::size_t size)
{
    while (size > 0) {
        ssize_t count;
        if (session != nullptr) {
            count = SSL_write(session, ptr, int(std::min<std::size_t>(size, 1 << 30)));
            if (count <= 0)
                return false;
        } else {
            // Without this flag, sending to a client that has gone would raise SIGPIPE, which by
            // default ends the process.
            count = send(fd, ptr, size, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
        }
        ptr += count;
        size -= std::size_t(count);
        responseBytes += std::uint64_t(count);
    }
    return true;
}

bool ConnectionStream::ApplyDueFaults()
{
    // The stall is tested before the cut, so with both due at 1000 bytes the silence comes first.
    // Clearing the flag makes it happen once.
    if (stallPending && bodyWritten >= shaping.stallAfterBytes) {
        stallPending = false;
        if (!stop.Sleep(std::chrono::milliseconds(shaping.stallMs), shaping.releases))
            return false;
    }
    if (shaping.cutAfterBytes && bodyWritten >= *shaping.cutAfterBytes) {
        // The client sees the connection end with fewer bytes than the head announced.
        cut = true;
        // Shutting down ends the traffic but keeps the descriptor valid for its owner.
        shutdown(fd, SHUT_RDWR);
        return false;
    }
    return true;
}

ssize_t ConnectionStream::write(const char* ptr, size_t size)
{
    if (cut)
        return -1;
    if (!shaped)
        return SendAll(ptr, size) ? ssize_t(size) : -1;
    if (delayPending) {
        delayPending = false;
        if (!stop.Sleep(std::chrono::milliseconds(shaping.delayMs), shaping.releases))
            return -1;
    }
    std::size_t offset = 0;
    if (!responseHeadDone) {
        // cpp-httplib writes the head in one piece, but nothing depends on it.
        while (offset < size && !responseHeadDone) {
            // A window of the last four bytes finds the blank line even when it is split between
            // two writes.
            responseHeadTail.push_back(ptr[offset++]);
            if (responseHeadTail.size() > 4)
                responseHeadTail.erase(0, 1);
            responseHeadDone = responseHeadTail == "\r\n\r\n";
        }
        if (!SendAll(ptr, offset))
            return -1;
        // Limits of 0 fall due here, after the head and before any body byte.
        if (responseHeadDone && !ApplyDueFaults())
            return -1;
    }
    while (offset < size) {
        // Each piece ends at the nearest limit still ahead. For 1000 body bytes with a stall after
        // 300 and a cut after 700, it sends 300, stalls, sends 400 and cuts, and the write fails.
        std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
        if (stallPending)
            next = shaping.stallAfterBytes;
        if (shaping.cutAfterBytes)
            next = std::min(next, *shaping.cutAfterBytes);
        std::size_t count = size - offset;
        if (next > bodyWritten && next - bodyWritten < count)
            count = std::size_t(next - bodyWritten);
        if (!SendAll(ptr + offset, count))
            return -1;
        offset += count;
        bodyWritten += count;
        if (!ApplyDueFaults())
            return -1;
    }
    return ssize_t(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    // On failure both outputs keep what the caller put in them.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        AddressOf(address, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        AddressOf(address, ip, port);
}

void ConnectionStream::Finish()
{
    // After a cut no closing notice is sent, so a TLS client sees a broken stream rather than an
    // orderly end.
    if (session != nullptr && !cut)
        SSL_shutdown(session);
}

}  // namespace DornavelService
