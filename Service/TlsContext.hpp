// HTTPS: one OpenSSL server context from a certificate chain and its key, and a session per
// connection.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace DornavelService {

class TlsContext {
public:
    // Null, with the reason, when the files cannot be read or do not belong together.
    static std::unique_ptr<TlsContext> Load(const std::string& certificateFile, const std::string& keyFile,
                                            std::string* error);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // A session on the connected socket after its handshake, or null when the handshake failed
    // (the client refused the certificate, spoke plain HTTP, or went away).
    SSL* Accept(int socket) const;

private:
    explicit TlsContext(SSL_CTX* context) : context(context) {}
    SSL_CTX* context;
};

}  // namespace DornavelService
