// The uploads: a form's part "file" stored as a new document or resource.
#include "Answers.hpp"
#include "Handlers.hpp"

namespace DornavelService {

namespace {

// Whether the body brought a file that has been received into the storage; otherwise the answer
// says why not.
bool HasReceivedFile(Exchange& exchange)
{
    const ReceivedBody& body = exchange.body;
    // A form without the file part is the client's mistake and gets 400; a part that was seen but
    // has no upload failed on the service's side, hence 500 with the stored reason.
    if (!body.isForm || !body.fileSeen) {
        AnswerError(exchange.response, 400, "the request must be a multipart form with a part named \"file\"");
        return false;
    }
    if (!body.upload) {
        AnswerError(exchange.response, 500, body.uploadError);
        return false;
    }
    return true;
}

// Called only after a successful commit, so a failed upload leaves these fields of the record
// untouched.
void NoteStored(Exchange& exchange, const char* kind, const StoredFile& stored)
{
    exchange.record.storedKind = kind;
    exchange.record.storedId = stored.id;
    exchange.record.storedPath = stored.path;
}

}  // namespace

void AnswerDocumentUpload(Exchange& exchange)
{
    if (!HasReceivedFile(exchange))
        return;
    // Empty when the form has no such field; the document is then stored without a folder.
    const std::string folderId = exchange.request.get_param_value("folderId");
    // The name as sent, which the answer repeats; the stored path may end in a different one, made
    // by SafeFileName.
    const std::string& name = exchange.body.fileName;
    StoredFile stored;
    std::string error;
    if (!exchange.storage.CommitDocument(*exchange.body.upload, name, folderId, &stored, &error)) {
        AnswerError(exchange.response, 500, error);
        return;
    }
    NoteStored(exchange, "document", stored);
    // The outer braces are the array's elements, the next pair its single object, so the client
    // gets a list of one.
    AnswerJson(exchange.response, 201,
               nlohmann::ordered_json::array(
                   {{{"id", stored.id}, {"name", name}, {"folderId", folderId}, {"size", stored.size}}}));
}

void AnswerResourceUpload(Exchange& exchange)
{
    if (!HasReceivedFile(exchange))
        return;
    StoredFile stored;
    std::string error;
    if (!exchange.storage.CommitResource(*exchange.body.upload, exchange.body.fileName, &stored, &error)) {
        AnswerError(exchange.response, 500, error);
        return;
    }
    NoteStored(exchange, "resource", stored);
    // Unlike a document's answer, the body is the bare id as plain text.
    exchange.response.status = 201;
    exchange.response.set_content(stored.id, "text/plain");
}

}  // namespace DornavelService
