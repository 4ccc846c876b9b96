// The listings of stored documents and resources, for the reference page (the add-on lists
// nothing): a JSON array, oldest first.
#include "Answers.hpp"
#include "Handlers.hpp"

namespace DornavelService {

void AnswerDocumentListing(Exchange& exchange)
{
    // get_param_value gives an empty string for a missing parameter too, so presence is asked for
    // separately. "/documents" lists everything, while "/documents?folderId=" is answered with
    // 400.
    const bool oneFolder = exchange.request.has_param("folderId");
    const std::string folderId = exchange.request.get_param_value("folderId");
    if (oneFolder && folderId.empty()) {
        AnswerError(exchange.response, 400,
                    "the query parameter folderId is empty (leave it out to list every folder)");
        return;
    }
    // Made an array explicitly: a default value would be sent as null when there is nothing to
    // list.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ListedFile& document : exchange.storage.Documents()) {
        // The match is exact. A folder without documents, or one never used, gives an empty array
        // with status 200.
        if (oneFolder && document.folderId != folderId)
            continue;
        list.push_back({{"id", document.id},
                        {"name", document.name},
                        {"folderId", document.folderId},
                        {"size", document.size},
                        {"contentType", document.contentType},
                        {"created", document.created}});
    }
    AnswerJson(exchange.response, 200, list);
}

void AnswerResourceListing(Exchange& exchange)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The entries keep the order in which the storage returns them; nothing is sorted or filtered
    // here.
    for (const ListedFile& resource : exchange.storage.Resources())
        list.push_back({{"id", resource.id},
                        {"name", resource.name},
                        {"size", resource.size},
                        {"contentType", resource.contentType},
                        {"created", resource.created}});
    AnswerJson(exchange.response, 200, list);
}

}  // namespace DornavelService
