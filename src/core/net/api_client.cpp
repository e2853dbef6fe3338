/*
 * Sends the requests of the online tools over HttpClient and turns each outcome into a JSON map or
 * a posted callback. The blocking functions share one pattern: make the request, test r.ok() for a
 * failed transfer, then the status, then the shape of the body, and pick the matching text from a
 * table of user-facing messages. The cancellable variant wraps the plain image request and tests
 * its flag around it. fetch_data runs the same steps on its own thread and hands the outcome to
 * the scheduler.
 */
#include "core/net/api_client.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/constants.h"
#include "core/net/failure_text.h"
#include "core/net/service_config.h"

namespace lumora {
namespace {

using net::FailureTexts;
using net::HttpClient;

// The entries are positional and follow the fields of FailureTexts: error_status, connection,
// timeout, request, other. Swapping two lines compiles but shows the wrong message.
const FailureTexts dictionary_texts{
    "No result found.",
    "No internet connection. Please connect and try again.",
    "Request timed out. Please try again.",
    "A network error occurred. Please try again later.",
    "Something went wrong while fetching definition.",
};

const FailureTexts rare_deduzur_texts{
    "Server error. Please try again later.",
    "No internet connection. Please connect and try again.",
    "The request timed out. Please try again.",
    "A network error occurred. Please try again later.",
    "Something went wrong while processing the request.",
};

const FailureTexts translate_texts{
    "Translation failed. Please try again later.",
    "No internet connection. Please connect and try again.",
    "The translation request timed out. Please try again.",
    "A network error occurred. Please try again later.",
    "Something went wrong while translating the text.",
};

const FailureTexts fetch_texts{
    "The server responded with an error. Please try again later.",
    "No internet connection. Please connect and try again.",
    "The request timed out. Please check your connection and try again.",
    "A network error occurred. Please try again later.",
    "Something went wrong while fetching data. Please try again.",
};
// Captions reuse the struct of the messages, so that one member pointer selects a matching message
// and caption in fetch_data.
const FailureTexts fetch_captions{"API Error", "Connection Error", "Timeout", "Network Error",
                                  "Error"};

Json error_map(const std::string& text) {
    Json j = Json::object();
    j["error"] = text;
    return j;
}

Json translated_map(const std::string& text) {
    Json j = Json::object();
    j["translated"] = text;
    return j;
}

Json rare_failure(const std::string& text) {
    Json j = Json::object();
    j["status"] = false;
    j["result"] = text;
    return j;
}

// Only ASCII whitespace counts as blank. An empty string gives false, and a UTF-8 no-break space
// (C2 A0) counts as non-blank.
bool has_non_blank(const std::string& s) {
    return s.find_first_not_of(" \t\n\r\v\f") != std::string::npos;
}

// The file part's content type from the picture's extension, as a browser
// or form library would guess it.
std::string image_content_type(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed. ".JPG" becomes ".jpg" and so maps to image/jpeg.
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".bmp")
        return "image/bmp";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".webp")
        return "image/webp";
    if (ext == ".tif" || ext == ".tiff")
        return "image/tiff";
    return "application/octet-stream";
}

// Replaces whatever bytes held. Binary mode keeps image data from being altered by newline
// translation, and an empty file is read successfully as an empty string.
bool read_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

Json get_dictionary_definition(const std::string& word) {
    try {
        const std::string base = net::service_endpoint("rivu_zozed.php");
        // Without a configured address the URL must stay empty: HttpClient reports an empty URL as
        // a connection failure, whereas "?word=..." alone would be tried as an address. The word
        // "and/or" stays as it is, while "café" in UTF-8 becomes "caf%C3%A9".
        const std::string url =
            base.empty() ? "" : base + "?word=" + net::percent_encode(word, "/");
        HttpClient client;
        const auto r = client.get(url, {}, DICTIONARY_TIMEOUT);
        if (!r.ok())
            return error_map(failure_text(r.failure, dictionary_texts));
        // ok() says only that the transfer completed, so a 404 gets this far and is caught here.
        if (r.status != 200)
            return error_map(dictionary_texts.error_status);
        auto value = parse_json_text(r.body);
        if (!value)
            return error_map(dictionary_texts.request);
        return *value;
    } catch (...) {
        return error_map(dictionary_texts.other);
    }
}

Json get_rare_deduzur(const std::string& image_path, const std::string& prompt) {
    try {
        std::string bytes;
        if (!read_file(image_path, bytes))
            return rare_failure(rare_deduzur_texts.other);
        std::vector<net::MultipartPart> parts;
        // A part with an empty file name is sent as an ordinary form field, without a file name or
        // type of its own.
        if (has_non_blank(prompt))
            parts.push_back({"prompt", prompt, "", ""});
        const std::filesystem::path path(image_path);
        parts.push_back(
            {"file", std::move(bytes), path.filename().string(), image_content_type(path)});
        HttpClient client;
        const auto r = client.post_multipart(net::service_endpoint("rare_deduzur.php"), parts,
                                             RARE_DEDUZUR_TIMEOUT);
        if (!r.ok())
            return rare_failure(failure_text(r.failure, rare_deduzur_texts));
        if (r.status != 200)
            return rare_failure(rare_deduzur_texts.error_status);
        auto value = parse_json_text(r.body);
        if (!value)
            return rare_failure(rare_deduzur_texts.request);
        // Callers are promised an object, so valid JSON of another kind, such as a list, is turned
        // into a failure map too.
        if (!value->is_object())
            return rare_failure(rare_deduzur_texts.other);
        return *value;
    } catch (...) {
        return rare_failure(rare_deduzur_texts.other);
    }
}

Json get_rare_deduzur_with_cancel(const std::string& image_path, const std::string& prompt,
                                  const CancelFlag* cancel) {
    const Json canceled = rare_failure("Request canceled");
    try {
        if (cancel && cancel->is_set())
            return canceled;
        if (cancel && cancel->is_set())
            return canceled;
        Json answer = get_rare_deduzur(image_path, prompt);
        // The flag may have been set while the request was blocking. Set 5 seconds into a request
        // that takes 30, it still yields the canceled map only after those 30 seconds, and the
        // answer that arrived is dropped.
        if (cancel && cancel->is_set())
            return canceled;
        return answer;
    } catch (const std::exception& e) {
        return rare_failure(std::string("Wrapper error: ") + e.what());
    } catch (...) {
        return rare_failure("Wrapper error: unknown error");
    }
}

Json translate_text(const std::string& text, const std::string& lang) {
    try {
        HttpClient client;
        const auto r = client.post_form(TRANSLATE_API_URL(), {{"text", text}, {"lang", lang}},
                                        TRANSLATE_TIMEOUT);
        if (!r.ok())
            return error_map(failure_text(r.failure, translate_texts));
        if (r.status != 200)
            return error_map(translate_texts.error_status);
        const auto value = parse_json_text(r.body);
        // A body that is not JSON is taken as the translation itself.
        if (!value)
            return translated_map(r.body);
        if (!value->is_object())
            return error_map(translate_texts.other);
        // Gives "" for a member that is absent or not a string, so both cases fall through to the
        // next candidate. {"translated": "", "result": "Hola"} therefore yields "Hola".
        auto member = [&](const char* name) {
            const auto it = value->find(name);
            if (it == value->end() || !it->is_string())
                return std::string();
            return it->template get<std::string>();
        };
        std::string translated = member("translated");
        if (translated.empty())
            translated = member("result");
        if (translated.empty())
            return error_map("Translation successful, but no text was returned.");
        return translated_map(translated);
    } catch (...) {
        return error_map(translate_texts.other);
    }
}

void fetch_data(Scheduler& scheduler, const std::string& url,
                std::function<void(const std::string& body)> on_body,
                std::function<void(const FetchError& error)> on_error) {
    // The thread outlives this call, so the URL and the callbacks are moved or copied into it. The
    // scheduler is captured by reference, which is why it has to outlive the request.
    std::thread([&scheduler, url, on_body = std::move(on_body), on_error = std::move(on_error)] {
        // The member pointer picks the same field from both tables, so &FailureTexts::timeout
        // pairs the time-out message with the caption "Timeout". The error is copied into the
        // posted closure because this thread's locals may be gone when it runs.
        auto fail = [&](const std::string FailureTexts::*which) {
            FetchError e{fetch_texts.*which, fetch_captions.*which};
            scheduler.post([on_error, e] { on_error(e); });
        };
        try {
            HttpClient client;
            auto r = client.get(url, {}, FETCH_DATA_TIMEOUT);
            if (!r.ok()) {
                switch (r.failure) {
                    case net::HttpFailure::connection:
                        return fail(&FailureTexts::connection);
                    case net::HttpFailure::timeout:
                        return fail(&FailureTexts::timeout);
                    case net::HttpFailure::request:
                        return fail(&FailureTexts::request);
                    default:
                        return fail(&FailureTexts::other);
                }
            }
            if (r.status != 200)
                return fail(&FailureTexts::error_status);
            // The body is moved into the closure, which then owns it until the scheduler's thread
            // has run it.
            scheduler.post([on_body, body = std::move(r.body)] { on_body(body); });
        } catch (...) {
            fail(&FailureTexts::other);
        }
    }).detach();
}

}  // namespace lumora
