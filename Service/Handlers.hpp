// The answers of the service's routes. Each runs on the connection's thread once the request and
// its body have been read and the request has passed the checks every request meets
// (origin, faults, client and token, a route for its method and path, its required parameter).
#pragma once

#include "BodyReceiver.hpp"
#include "RequestLog.hpp"
#include "Storage.hpp"

#include <httplib.h>

#include <string>

namespace DornavelService {

// One request on its way to its answer.
struct Exchange {
    const httplib::Request& request;
    httplib::Response& response;
    RequestRecord& record;  // the handler notes what it stored
    Storage& storage;
    const std::string& id;  // what "{id}" stands for in the route's path
    ReceivedBody& body;
};

// POST /document?folderId=ID: the form's part "file" stored as a new document.
void AnswerDocumentUpload(Exchange& exchange);
// POST /resource: the form's part "file" stored as a new resource.
void AnswerResourceUpload(Exchange& exchange);
// GET /resource/ID: the resource's bytes, streamed from its file.
void AnswerResourceDownload(Exchange& exchange);
// GET /documents[?folderId=ID]: the stored documents (of folder ID only, when it is given).
void AnswerDocumentListing(Exchange& exchange);
// GET /resources: the stored resources.
void AnswerResourceListing(Exchange& exchange);

}  // namespace DornavelService
