// The forms of an answer.
#include "Answers.hpp"

namespace DornavelService {

void AnswerError(httplib::Response& response, int status, const std::string& message)
{
    // A list of pairs that each start with a string becomes a JSON object, here {"error":
    // message}.
    AnswerJson(response, status, {{"error", message}});
}

void AnswerJson(httplib::Response& response, int status, const nlohmann::ordered_json& body)
{
    response.status = status;
    // Indent -1 writes compact text; the default strict handler would throw on invalid UTF-8.
    response.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                         "application/json");
}

void AnswerWithFault(httplib::Response& response, const Fault& fault)
{
    // The fault must hold a status, since it is dereferenced unconditionally.
    response.status = *fault.status;
    if (!fault.location.empty())
        response.set_header("Location", fault.location);
    response.set_content(fault.body, fault.contentType);
}

}  // namespace DornavelService
