// The forms an answer takes: an error as {"error": MESSAGE}, a JSON body, a fault's chosen answer.
#pragma once

#include "FaultRules.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace DornavelService {

void AnswerError(httplib::Response& response, int status, const std::string& message);
// Received names need not be UTF-8: what is not becomes U+FFFD, so the body stays valid JSON.
void AnswerJson(httplib::Response& response, int status, const nlohmann::ordered_json& body);
// The status, Location and body that a fault rule chose.
void AnswerWithFault(httplib::Response& response, const Fault& fault);

}  // namespace DornavelService
