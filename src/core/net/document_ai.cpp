#include "core/net/document_ai.h"

#include "core/constants.h"
#include "core/net/failure_text.h"
#include "core/store/json_text.h"

namespace lumora {
namespace {

const net::FailureTexts document_ai_texts{
    "Failed. Please try again later.",
    "No internet connection. Please connect and try again.",
    "The request timed out. Please try again.",
    "A network error occurred..",
    "Something went wrong while processing your request.",
};

// Indented by 4 spaces per level, every non-ASCII character escaped.
std::string indented(const Json& value) {
    return value.dump(4, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

std::string call_document_ai(const std::string& question, const std::string& document_text) {
    try {
        Json message;
        message["role"] = "user";
        message["content"] =
            "USER_QUESTION:\n" + question + "\n\nDOCUMENT_CONTEXT:\n" + document_text;
        Json body;
        body["messages"] = Json::array({message});
        body["max_tokens"] = 2500;
        net::HttpClient client;
        const auto r =
            client.post_raw(DOC_AI_URL(), to_json_text(body), "application/json", DOC_AI_TIMEOUT);
        if (!r.ok())
            return failure_text(r.failure, document_ai_texts);
        if (r.status != 200)
            return document_ai_texts.error_status;
        const auto value = parse_json_text(r.body);
        if (!value)
            return r.body;
        if (value->is_object()) {
            const auto it = value->find("result");
            if (it != value->end())
                return it->is_string() ? it->get<std::string>() : indented(*it);
        }
        return indented(*value);
    } catch (...) {
        return document_ai_texts.other;
    }
}

}  // namespace lumora
