// Reading a request's body.
#include "BodyReceiver.hpp"

#include "FormParser.hpp"

namespace DornavelService {

// Reads the body to its end and, for a form, feeds it to a parser with two callbacks. The first
// records each part and sets "receiving"; the second counts the bytes and, while "receiving"
// holds, writes them to the upload. The result carries an upload only if the form arrived complete
// and no write failed.
ReceivedBody ReceiveBody(const httplib::ContentReader* reader, const std::string& contentType, bool storeFile,
                         Storage& storage, std::vector<PartRecord>& parts)
{
    ReceivedBody body;
    std::string boundary;
    body.isForm = FormParser::BoundaryOf(contentType, &boundary);
    if (reader == nullptr)
        return body;
    if (!body.isForm) {
        body.complete = (*reader)([](const char*, std::size_t) { return true; });
        return body;
    }
    bool receiving = false;
    FormParser form(
        boundary,
        [&](const FormParser::Part& part) {
            parts.push_back({part.name, part.fileName, part.contentType, 0});
            receiving = false;
            if (part.name == "file" && !body.fileSeen) {
                body.fileSeen = true;
                body.fileName = part.fileName;
                if (storeFile) {
                    body.upload = storage.BeginUpload(&body.uploadError);
                    receiving = body.upload != nullptr;
                }
            }
        },
        [&](const char* data, std::size_t size) {
            parts.back().bytes += size;
            // A failed write does not stop the parser: later bytes are still counted, and clearing
            // "receiving" keeps the released upload from being used.
            if (receiving && !body.upload->Write(data, size)) {
                body.uploadError = "cannot write the upload to " + storage.Root();
                receiving = false;
                body.upload.reset();
            }
        });
    body.complete =
        (*reader)([&](const char* data, std::size_t size) { return form.Feed(data, size); }) && form.Complete();
    if (!body.complete)
        body.upload.reset();
    return body;
}

}  // namespace DornavelService
