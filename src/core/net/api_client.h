#pragma once
#include <functional>
#include <string>

#include "core/net/http_client.h"
#include "core/store/json_text.h"
#include "core/util/cancel_flag.h"
#include "core/util/scheduler.h"

namespace lumora {

inline constexpr net::Timeout FETCH_DATA_TIMEOUT = std::chrono::seconds(15);
inline constexpr net::Timeout DICTIONARY_TIMEOUT = std::chrono::seconds(10);
inline constexpr net::Timeout RARE_DEDUZUR_TIMEOUT = std::chrono::seconds(120);
inline constexpr net::Timeout TRANSLATE_TIMEOUT = std::chrono::seconds(15);

// The request functions of the online tools. Each call opens its own
// connection and keeps no state; all block their caller (call them from a
// background thread) except fetch_data. None throws: failures come back as
// the result maps described below, with the user-facing texts.

// GET rivu_zozed.php?word=<word percent-encoded, "/" kept>. The service's
// JSON value (any shape) on status 200; otherwise {"error": text}.
Json get_dictionary_definition(const std::string& word);

// POST rare_deduzur.php, multipart: a `prompt` field first when the prompt
// has a non-blank character (sent unchanged), then the image as file part
// `file` under its base name. Returns the service's JSON object on status
// 200, else {"status": false, "result": text}.
Json get_rare_deduzur(const std::string& image_path, const std::string& prompt);

// get_rare_deduzur behind a cancel flag tested before sending and after the
// answer: a set flag gives {"status": false, "result": "Request canceled"}
// (before sending: without any network traffic). The request in flight is
// never aborted. Only reads the flag.
Json get_rare_deduzur_with_cancel(const std::string& image_path, const std::string& prompt,
                                  const CancelFlag* cancel = nullptr);

// POST translate.php with the form fields `text` and `lang`.
// {"translated": text} or {"error": text}.
Json translate_text(const std::string& text, const std::string& lang);

// A failed fetch_data: the message box's text and caption.
struct FetchError {
    std::string message;
    std::string caption;
};

// Starts a background thread (detached, never keeping the process alive)
// that GETs `url` and returns at once. Status 200 posts on_body with the body
// text through `scheduler`; anything else posts on_error with the text and
// caption of its failure class; exactly one of them runs, on the scheduler's
// thread. The window that asked drops late answers itself (its callbacks
// hold a weak reference). `scheduler` must outlive the request.
void fetch_data(Scheduler& scheduler, const std::string& url,
                std::function<void(const std::string& body)> on_body,
                std::function<void(const FetchError& error)> on_error);

}  // namespace lumora
