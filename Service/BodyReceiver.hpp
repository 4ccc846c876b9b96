// A request's body, read whole on the connection's thread: every form part recorded, and the
// part "file" written into a new upload of the storage when it is to be stored. Bodies that
// are not wanted are read all the same, so that the client sees the answer rather than a
// connection dropped under its upload.
#pragma once

#include "RequestLog.hpp"
#include "Storage.hpp"

#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

namespace DornavelService {

struct ReceivedBody {
    bool complete = true;                     // read whole, and a well-formed form where one was sent
    bool isForm = false;                      // a multipart/form-data body
    bool fileSeen = false;                    // the form had a part "file" (the first one counts)
    std::string fileName;                     // that part's file name, as sent
    std::unique_ptr<Storage::Upload> upload;  // that part's bytes, when it was to be stored and could be
    std::string uploadError;                  // why it could not be
};

// READER is null for requests that cannot have a body. The parts are appended to PARTS as they
// arrive; STOREFILE says whether the part "file" goes into STORAGE.
ReceivedBody ReceiveBody(const httplib::ContentReader* reader, const std::string& contentType, bool storeFile,
                         Storage& storage, std::vector<PartRecord>& parts);

}  // namespace DornavelService
