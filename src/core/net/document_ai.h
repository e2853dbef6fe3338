#pragma once
#include <string>

#include "core/net/http_client.h"

namespace lumora {

inline constexpr net::Timeout DOC_AI_TIMEOUT = std::chrono::seconds(30);

// Asks the document question-and-answer service (DOC_AI_URL) about the whole
// document text, in one request of any length. Returns the answer, or the
// user-facing error text, which the caller cannot tell apart. Blocks (call
// it from a background thread); never throws.
std::string call_document_ai(const std::string& question, const std::string& document_text);

}  // namespace lumora
