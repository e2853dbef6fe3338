/*
 * Uploads a picture to the OCR service and turns whatever comes back into one string. Both public
 * functions send through the same helper and then narrow the answer step by step: failed transfer,
 * HTTP status, JSON syntax, then the "text" member. They differ in their wording, in trimming and
 * in cancellation, which only the page variant offers. Errors share the return channel with
 * recognised text, so a caller can tell them apart only by comparing strings.
 */
#include "core/ocr/ocr_api.h"

#include "core/constants.h"
#include "core/net/failure_text.h"
#include "core/store/json_text.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

// The texts are matched to the members of FailureTexts by position, so their order matters here
// and in the table below.
const net::FailureTexts call_ocr_texts{
    "OCR failed. Please try again later.",
    "No internet connection. Please connect and try again.",
    "OCR request timed out. Please try again.",
    "A network error occurred while contacting OCR service.",
    "Something went wrong during OCR processing.",
};

const net::FailureTexts page_ocr_texts{
    "",  // a status other than 200 gives "OCR Error: HTTP <status>"
    "[Lumora] No internet connection. Please connect and try again.",
    "[Lumora] The OCR request timed out. Please try again.",
    "[Lumora] A network error occurred during OCR.",
    "[Lumora] Something went wrong during OCR processing.",
};

net::HttpResponse send_image(const std::string& bytes, const std::string& file_name,
                             const CancelFlag* cancel) {
    net::HttpClient client;
    return client.post_multipart(OCR_API_URL(), {{"file", bytes, file_name, "image/jpeg"}},
                                 OCR_TIMEOUT, cancel);
}

}  // namespace

std::string call_ocr_api(const std::string& file_bytes, const std::string& file_name) {
    try {
        const auto r = send_image(file_bytes, file_name, nullptr);
        if (!r.ok())
            return failure_text(r.failure, call_ocr_texts);
        if (r.status != 200)
            return call_ocr_texts.error_status;
        const auto value = parse_json_text(r.body);
        if (!value)
            return "OCR failed: Could not understand server response.";
        // Valid JSON such as [1] is reported as a bad answer, not as a picture without text.
        if (!value->is_object())
            return "OCR failed: Unexpected error while reading response.";
        const auto it = value->find("text");
        // A missing or null "text" means nothing was recognised, while a value of another type,
        // such as {"text": 5}, is an error.
        if (it == value->end() || it->is_null())
            return "No text detected in the image.";
        if (!it->is_string())
            return "OCR failed: Unexpected error while reading response.";
        const std::string text = trim(it->get<std::string>());
        // Tested after trimming, so an answer of only white space also counts as no text.
        return text.empty() ? "No text detected in the image." : text;
    } catch (...) {
        return call_ocr_texts.other;
    }
}

std::string ocr_page_text(const std::optional<std::string>& page_jpeg, const CancelFlag* cancel) {
    // Returns before a client is made, so a page without an image causes no network traffic.
    if (!page_jpeg)
        return OCR_IMAGE_ERROR;
    try {
        // Without a flag from the caller, a fresh one that nobody sets.
        const CancelFlag never_set;
        const auto r = send_image(*page_jpeg, "page.jpg", cancel ? cancel : &never_set);
        // Has to come before the general test: a cancelled upload is not ok() either and would
        // otherwise get a network failure text.
        if (r.failure == net::HttpFailure::cancelled)
            return OCR_CANCELLED;
        if (!r.ok())
            return failure_text(r.failure, page_ocr_texts);
        if (r.status != 200)
            return "OCR Error: HTTP " + std::to_string(r.status);
        const auto value = parse_json_text(r.body);
        if (!value || !value->is_object())
            return page_ocr_texts.other;
        // `text` stays empty when the member is missing or null, so those cases end in OCR_NO_TEXT
        // below.
        const auto it = value->find("text");
        std::string text;
        if (it != value->end() && !it->is_null()) {
            if (!it->is_string())
                return page_ocr_texts.other;
            text = it->get<std::string>();
        }
        // Blankness decides only which text is returned. Recognised text keeps its outer white
        // space, so "  Total 5\n" comes back unchanged.
        return is_blank(text) ? OCR_NO_TEXT : text;
    } catch (...) {
        return page_ocr_texts.other;
    }
}

}  // namespace lumora
