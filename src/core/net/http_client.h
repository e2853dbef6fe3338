#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "core/util/cancel_flag.h"

namespace lumora::net {

// How a request failed, in the order the request functions tell failures
// apart. `connection` covers refused, reset and dropped connections,
// unresolvable names, failed TLS handshakes and a connection attempt that ran
// out of time; `timeout` is a connection that was made but whose answer did
// not come in time; `cancelled` is an upload abandoned through its cancel
// flag; `request` is every other failure of the transfer.
enum class HttpFailure { none, connection, timeout, cancelled, request };

struct FormField {
    std::string name;
    std::string value;
};

// One part of a multipart/form-data body. A part with a file name is a file
// part (sent with `content_type`, application/octet-stream when empty); one
// without is a plain text field (sent without a content type).
struct MultipartPart {
    std::string name;
    std::string data;
    std::string file_name;
    std::string content_type;
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::none;
    long status = 0;    // set when failure is none
    std::string body;   // the body's bytes (UTF-8 text for text answers)
    std::string error;  // the transfer's failure description, for logs
    bool ok() const { return failure == HttpFailure::none; }
};

// A time-out bounds the connection attempt and each wait for data (a
// connect time-out plus a low-speed limit), never the whole transfer. Zero
// means none: the request waits indefinitely.
using Timeout = std::chrono::milliseconds;
inline constexpr Timeout no_timeout{0};

// One HTTP(S) exchange over libcurl. Make one client per request: it holds
// its own connection and nothing is shared between clients. TLS peer and
// host verification are always on. Blocks the calling thread; never throws
// (failures come back in HttpResponse). An empty URL (no service configured)
// fails as a connection error without network traffic.
class HttpClient {
  public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Trusts the certificates of this PEM file instead of the system's.
    void set_ca_file(std::string path) { ca_file_ = std::move(path); }
    // An extra request header, "Name: value".
    void add_header(std::string header) { headers_.push_back(std::move(header)); }

    // GET; the query parameters are percent-encoded and appended.
    HttpResponse get(const std::string& url, const std::vector<FormField>& query, Timeout timeout);
    // POST with an application/x-www-form-urlencoded body.
    HttpResponse post_form(const std::string& url, const std::vector<FormField>& fields,
                           Timeout timeout);
    // POST with a raw body of the given content type ("application/json"...).
    HttpResponse post_raw(const std::string& url, const std::string& body,
                          const std::string& content_type, Timeout timeout);
    // POST with a multipart/form-data body, parts in the given order. When
    // `cancel` is given, setting it from another thread abandons the
    // transfer within about 0.1 s (failure `cancelled`).
    HttpResponse post_multipart(const std::string& url, const std::vector<MultipartPart>& parts,
                                Timeout timeout, const CancelFlag* cancel = nullptr);

  private:
    struct Body;
    HttpResponse perform(const char* method, const std::string& url, const Body& body,
                         Timeout timeout, const CancelFlag* cancel);

    std::string ca_file_;
    std::vector<std::string> headers_;
};

// Percent-encodes UTF-8 text: letters, digits, "-", ".", "_", "~" and the
// characters of `keep` stay, everything else becomes %XX (upper-case hex).
std::string percent_encode(const std::string& text, const std::string& keep = "");

// Test-only: replaces every non-zero time-out with `timeout` (zero restores
// the real ones), so tests need not wait for the product's time-outs.
void set_timeout_override_for_testing(Timeout timeout);

}  // namespace lumora::net
