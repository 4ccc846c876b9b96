// One client connection as cpp-httplib's stream, plain or TLS. Besides moving bytes it keeps the
// request head exactly as received (so the headers keep their order), counts the body bytes, and
// sends an answer late, with a stall in it, or cut off, as a fault rule asks.
#pragma once

#include "FaultRules.hpp"
#include "StopSignal.hpp"

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace DornavelService {

class ConnectionStream : public httplib::Stream {
public:
    // A client that sends or takes nothing for this long is given up (deliberate silences of the
    // service do not count).
    static constexpr std::chrono::seconds IoTimeout{60};

    // SOCKET is blocking, with send and receive time-outs; SESSION (may be null) is taken over.
    ConnectionStream(int socket, SSL* session, StopSignal& stop);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd; }

    // Until the next request's first byte arrives; false when the client closed the connection,
    // stayed silent for TIMEOUT, or the service is stopping.
    bool WaitForRequest(std::chrono::milliseconds timeout);
    // Starts the bookkeeping of a new request.
    void BeginRequest();

    // The request line and headers received for the current request, blank line included.
    const std::string& RequestHead() const { return head; }
    // Body bytes delivered so far for the current request.
    std::uint64_t BodyBytesReceived() const { return bodyBytes; }

    // How the answer of the current request goes out; given once the request has been read.
    void Shape(const ResponseShaping& shaping);
    // Bytes sent for the current request (an interim "100 Continue" included).
    std::uint64_t ResponseBytes() const { return responseBytes; }
    bool WasCut() const { return cut; }

    // The record of the current request, 0 when none was made.
    std::uint64_t sequence = 0;
    // The current request's Content-Type as received.
    std::string requestContentType;
    // The current answer must end the connection (an interim status sent as the answer).
    bool closeAfterAnswer = false;

    // Ends the TLS session politely unless the answer was cut off; the socket stays open.
    void Finish();

private:
    ssize_t Receive(char* ptr, std::size_t size);
    bool SendAll(const char* ptr, std::size_t size);
    void Account(const char* ptr, std::size_t size);
    // The delay, stall and cut that fall due now that bodyWritten bytes are out; false when the
    // answer must end here.
    bool ApplyDueFaults();
    bool Poll(short events, int timeoutMs) const;

    int fd;
    SSL* session;
    StopSignal& stop;

    std::vector<char> buffer;
    std::size_t bufferStart = 0;
    std::size_t bufferEnd = 0;

    std::string head;
    bool headComplete = false;
    std::uint64_t bodyBytes = 0;

    ResponseShaping shaping;
    bool shaped = false;
    bool delayPending = false;
    bool stallPending = false;
    bool responseHeadDone = false;
    std::string responseHeadTail;  // the last bytes of the answer's head, to find its end
    std::uint64_t bodyWritten = 0;
    std::uint64_t responseBytes = 0;
    bool cut = false;
};

}  // namespace DornavelService
