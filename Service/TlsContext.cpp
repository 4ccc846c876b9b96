// The OpenSSL server context.
#include "TlsContext.hpp"

#include <openssl/err.h>

namespace DornavelService {

namespace {

// Takes the oldest error off this thread's OpenSSL queue, so it belongs right after the call that
// failed.
std::string LastError()
{
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace

std::unique_ptr<TlsContext> TlsContext::Load(const std::string& certificateFile, const std::string& keyFile,
                                             std::string* error)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        *error = "cannot create a TLS context: " + LastError();
        return nullptr;
    }
    // From here the wrapper owns the context, and each early return below frees it.
    std::unique_ptr<TlsContext> tls(new TlsContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1) {
        *error = "cannot read the certificate " + certificateFile + ": " + LastError();
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = "cannot read the key " + keyFile + ": " + LastError();
        return nullptr;
    }
    // Compares the two loaded above, so it has to come after both.
    if (SSL_CTX_check_private_key(context) != 1) {
        *error = "the key " + keyFile + " does not belong to the certificate " + certificateFile;
        return nullptr;
    }
    return tls;
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(context);
}

// The caller owns the returned session and frees it. SSL_set_fd does not hand over the socket, so
// freeing the session leaves it open for the caller to close.
SSL* TlsContext::Accept(int socket) const
{
    SSL* session = SSL_new(context);
    if (session == nullptr)
        return nullptr;
    // The socket is blocking with send and receive time-outs, so the handshake cannot hang.
    if (SSL_set_fd(session, socket) != 1 || SSL_accept(session) != 1) {
        // The error queue belongs to the thread, not the session: entries left here could be taken
        // for errors of a later connection served on the same thread.
        ERR_clear_error();
        SSL_free(session);
        return nullptr;
    }
    return session;
}

}  // namespace DornavelService
