#pragma once
#include <string>

#include "core/net/http_client.h"

namespace lumora::net {

// The user-facing texts a request function gives for each failure class.
struct FailureTexts {
    std::string error_status;
    std::string connection;
    std::string timeout;
    std::string request;
    std::string other;
};

// The text for a transfer that failed (failure other than none). An
// abandoned upload counts as "anything else" here; the one request that can
// be abandoned (OCR) gives its own text. Never throws.
inline const std::string& failure_text(HttpFailure failure, const FailureTexts& texts) {
    switch (failure) {
        case HttpFailure::connection:
            return texts.connection;
        case HttpFailure::timeout:
            return texts.timeout;
        case HttpFailure::request:
            return texts.request;
        default:
            return texts.other;
    }
}

}  // namespace lumora::net
