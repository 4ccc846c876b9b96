// The command line and the help text.
#include "Options.hpp"

#include "PageOrigins.hpp"

#include <cstring>

namespace DornavelService {

// Reads the arguments in one pass from left to right into an Options value, then checks the token
// once the pass is over. Values are pulled through a local lambda that moves the loop's own index,
// so the loop resumes at the next option. The first problem ends the parse with false and a reason
// in *error, while fields already written to *options stay written. The help text is a separate
// literal with no tie to the parser, so a change to the options has to be made in both.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error)
{
    // argv[0] is the program's name. With "--root DIR --token T", i is 1 at --root, value() moves
    // it to 2, and the next round starts at 3.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Captures i by reference, so taking a value also consumes it. The next argument is taken
        // whatever it looks like: in "--root --token abc" the root becomes "--token", and abc is
        // then an unknown option.
        auto value = [&](const char* what) -> const char* {
            // argv[argc] is a null pointer: without this test an option at the very end would make
            // the caller return false with no reason in *error.
            if (i + 1 >= argc) {
                *error = option + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        // Returns before the token check, so --help works alone. Arguments after it are not looked
        // at, and a caller has to test help before relying on the other fields.
        if (option == "--help" || option == "-h") {
            options->help = true;
            return true;
        } else if (option == "--root") {
            const char* folder = value("a folder");
            if (folder == nullptr)
                return false;
            // A repeated --root replaces the earlier one; root stays empty when the option is not
            // given.
            options->root = folder;
        } else if (option == "--token") {
            // Never echoed: not in errors, not in the output.
            const char* token = value("the token");
            if (token == nullptr)
                return false;
            // Stored unchecked here; the tests after the loop see only the last token given.
            options->token = token;
        } else if (option == "--seed") {
            const char* file = value("a file");
            if (file == nullptr)
                return false;
            // Appended, so repeated options keep their command-line order. The file is not opened
            // here, and a missing one does not fail the parse.
            options->seeds.push_back(file);
        } else if (option == "--page-origin") {
            const char* text = value("an origin, e.g. http://127.0.0.1:8080");
            if (text == nullptr)
                return false;
            std::string origin;
            if (!PageOrigins::Normalize(text, &origin, error))
                return false;
            options->pageOrigins.push_back(origin);
        } else if (option == "--tls") {
            const char* certificate = value("a certificate file and a key file");
            if (certificate == nullptr)
                return false;
            // The second value() call takes the argument after the certificate. Both are fetched
            // before either field is set, so "--tls CERT" at the end of the line fails without
            // storing half a pair.
            const char* key = value("a key file after the certificate file");
            if (key == nullptr)
                return false;
            options->certificateFile = certificate;
            options->keyFile = key;
        } else {
            *error = "unknown option " + option + " (see --help)";
            // Option names are compared whole, so a stray word ends here as well as a misspelt
            // option.
            return false;
        }
    }
    // Tested after the loop because options may come in any order. Empty covers both a missing
    // --token and one given as "".
    if (options->token.empty()) {
        *error = "--token TOKEN is required (the token every request must carry)";
        return false;
    }
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and fail
    // the first comparison. With it they pass, while control characters, the space (0x20) and DEL
    // (0x7f) are refused, so "a b" fails at its second character.
    for (char c : options->token) {
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) {
            *error = "the token must be printable characters without spaces";
            return false;
        }
    }
    return true;
}

const char* HelpText()
{
    // A raw string, so quotes and line breaks stand as printed; a closing parenthesis directly
    // followed by a double quote would end it early. The literal lives as long as the program, and
    // callers must not free it.
    return R"(dornavel-service: a local stand-in of the Dornavel collaboration service's REST interface.

Usage: dornavel-service --token TOKEN [--root DIR] [--seed FILE]... [--page-origin ORIGIN]...
                        [--tls CERT KEY]

Listens on 127.0.0.1 at a port the system chooses and serves, below the base path /v1:
  POST /v1/document?folderId=ID  multipart form, part "file": stored as a new document;
                                 201 [{"id":"...","name":FILE NAME,"folderId":ID,"size":BYTES}]
  POST /v1/resource              multipart form, part "file": stored as a new resource;
                                 201 with the new resource id as the body (text/plain)
  GET  /v1/resource/ID           the resource's bytes: image/png or image/jpeg when they are a
                                 PNG or JPEG picture, else application/octet-stream; 404 if unknown
  GET  /v1/documents[?folderId=ID]  the stored documents (of folder ID only, when given), oldest
                                 first: [{"id","name","folderId","size","contentType","created"}]
  GET  /v1/resources             the stored resources, oldest first:
                                 [{"id","name","size","contentType","created"}]
"name" is the file name the upload was sent with, or the seeded file's name; "created" is
UTC, e.g. "2024-05-17T09:30:12.345Z". Every request must carry the headers
  Dornavel-Client-Id: Dornavel Plugin Archicad
  X-Project-Authorization: bearer TOKEN
else it is answered 401. Uploads are written to disk as they arrive, downloads are read from
disk as they are sent: memory does not grow with the file size.

Browser pages: a request with an Origin header is answered only when that is a --page-origin,
with Access-Control-Allow-Origin: ORIGIN and Vary: Origin; a preflight (OPTIONS with
Access-Control-Request-Method) from it is answered 204, without a token, with the path's methods
and the headers Dornavel-Client-Id, X-Project-Authorization. A request from any other origin is
answered 403 (and recorded). Requests without an Origin are not affected.

Options:
  --token TOKEN    the token requests must carry (required; never printed, logged or stored)
  --root DIR       store under DIR (made when missing; kept): DIR/documents/ID/NAME,
                   DIR/resources/ID, DIR/catalog (names, folders, times), DIR/incoming
                   (uploads still arriving). Default: a fresh temporary folder, removed at exit
  --seed FILE      store FILE as a resource at start (repeatable); it keeps FILE's name
  --page-origin ORIGIN  the origin of the web page that may read the answers, as SCHEME://HOST[:PORT],
                   e.g. http://127.0.0.1:8080 (repeatable; none: browsers' requests are refused)
  --tls CERT KEY   serve HTTPS with this PEM certificate (chain) and PEM key
  --help           this text

Output: the first line of standard output is the base URL, e.g. http://127.0.0.1:40123/v1
(https:// with --tls). Then one line per --seed, in order: the resource id, a space, the file
as given. After that, each control command is answered with one line of JSON. Diagnostics go to
standard error. The service runs until its standard input ends, "quit", SIGINT or SIGTERM.

Control commands, one a line on standard input; each answer is {"ok":true,...} or
{"ok":false,"error":"..."}:
  requests               {"requests":[RECORD,...]}: the requests received, in the order read
  wait-requests N [S]    waits up to S seconds (default 10) until N requests are recorded;
                         {"count":N}; an error when fewer came in time
  clear-requests         forgets the records
  fault PATH OPTIONS     from now on, requests to PATH (exact, or a prefix when PATH ends in
                         "*") meet a fault; OPTIONS is a JSON object, members optional:
                           "status": N, "body": TEXT, "contentType": TYPE   answer this instead
                             (the request body is still read whole; nothing is stored)
                           "location": URL        with "status": the Location header (a redirect)
                           "delayMs": MS          send nothing for MS before the status line
                           "stallMs": MS, "stallAfterBytes": N  send the head and N body bytes
                             (default 0), then nothing for MS, then the rest
                           "cutAfterBytes": N     send the head and N body bytes, then close the
                             connection (fewer bytes than Content-Length says)
                           "method": M            only requests of method M
                           "times": N             only the next N requests, then the rule goes
                         A new rule for the same PATH replaces the old one; an exact PATH wins
                         over prefixes, a longer prefix over a shorter one.
  clear-faults           removes every fault rule
  release                ends the delays and stalls of every request received so far, now
                         or when they would begin (their answers go on; later requests meet
                         the rules as before)
  refuse                 stops listening: connection attempts are refused until "accept"
                         (connections already open go on)
  accept                 listens again, on the same port
  seed FILE              stores FILE as a new resource; {"id":ID}
  info                   {"url","pageOrigins","root","accepting","connections","requests"}
  quit                   answers, then stops

A RECORD: {"sequence":N, "method", "target" (as on the request line), "path" (decoded),
"query" (raw), "headers":[[NAME,VALUE],...] in the order received, "authorized",
"parts":[{"name","fileName","contentType","bytes"}], "bodyBytes" (after the head, as sent),
"bodyComplete", "status", "fault" (the PATH of the rule applied, or null), "stored"
({"kind":"document"|"resource","id","path"} or null), "done" (the answer is over),
"responseBytes" (sent, head included; final once done)}. The token never appears in a record:
the authorization header's value reads "bearer <token>" when it is right, "<redacted>" when
not, and the token is replaced by "<token>" wherever else it appears.
)";
}

}  // namespace DornavelService
