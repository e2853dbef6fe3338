/*
 * Performs HTTP requests with libcurl and sorts each outcome into a few failure classes. The
 * public methods only encode their input into a Body and call perform, which sets up one easy
 * handle, drives it through a multi handle and fills the response. The callbacks and the polling
 * loop share a Transfer on perform's stack: the callbacks record received data, activity and
 * whether a connection was made, and the loop uses that to end a stalled transfer. Each request
 * has its own handles, while the time-out override and libcurl's global set-up are shared by the
 * whole process.
 */
#include "core/net/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/net/http_log.h"
#include "core/net/service_config.h"
#include "core/util/log.h"

namespace lumora::net {
namespace {

// Zero means no override. It is atomic because requests on other threads read it.
std::atomic<long long> timeout_override_ms{0};

// Requests start on several threads, and call_once makes the others wait until the global set-up
// has finished.
void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool log_details() {
    return http_log_level() == HttpLogLevel::info;
}

using Clock = std::chrono::steady_clock;

// Written by the callbacks, which libcurl runs inside curl_multi_perform on the calling thread, so
// no lock is needed.
struct Transfer {
    std::string body;
    const CancelFlag* cancel = nullptr;
    bool connected = false;
    // When data last moved in either direction: the low-speed limit is "no
    // byte for a whole time-out" (libcurl's own check samples once a second
    // and misses data that trickles in faster than that).
    Clock::time_point last_activity = Clock::now();
    curl_off_t moved = 0;
};

// libcurl may deliver the body in many pieces. Returning anything but the full size would make it
// abort the transfer with a write error.
size_t on_write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->body.append(data, size * count);
    t->last_activity = Clock::now();
    return size * count;
}

// Headers are not stored, but their arrival counts as activity, so a service that has begun to
// answer is not taken for silent.
size_t on_header(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->last_activity = Clock::now();
    return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    // This is how upload progress is noticed, since on_write and on_header see only incoming data.
    // The call itself proves nothing, because libcurl also makes it while the transfer is idle;
    // only a changed total counts.
    if (dlnow + ulnow != t->moved) {
        t->moved = dlnow + ulnow;
        t->last_activity = Clock::now();
    }
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which classify maps to
    // cancelled.
    return t->cancel && t->cancel->is_set() ? 1 : 0;
}

// Called once the connection (and its TLS handshake) stands, before the
// request is sent: what separates a connection failure from a time-out.
int on_connected(void* user, char* conn_primary_ip, char*, int conn_primary_port, int) {
    auto* t = static_cast<Transfer*>(user);
    t->connected = true;
    // The idle time is counted from here, so a slow connection does not use up the allowance for
    // the answer.
    t->last_activity = Clock::now();
    if (log_details()) {
        log_line("HTTP connected to " + std::string(conn_primary_ip) + ":" +
                 std::to_string(conn_primary_port));
    }
    return CURL_PREREQFUNC_OK;
}

// A time-out counts as one only after a connection was made; before that, the service was never
// reached and it is a connection failure. Send and receive errors and an empty reply are grouped
// with the connection failures too. Everything not listed, such as a malformed URL or too many
// redirects, becomes request.
HttpFailure classify(CURLcode code, bool connected) {
    switch (code) {
        case CURLE_OK:
            return HttpFailure::none;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpFailure::cancelled;
        case CURLE_OPERATION_TIMEDOUT:
            return connected ? HttpFailure::timeout : HttpFailure::connection;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return HttpFailure::connection;
        default:
            return HttpFailure::request;
    }
}

// The override replaces only a limit that exists: with an override of 200 ms, 15000 ms becomes 200
// ms, but a time-out of 0, meaning no limit, stays 0.
Timeout effective(Timeout t) {
    const long long o = timeout_override_ms.load();
    return (t.count() > 0 && o > 0) ? Timeout(o) : t;
}

// These deleters let unique_ptr release libcurl's objects on every return path of perform.
struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

// The fields {"text", "a b"} and {"lang", "en"} become "text=a%20b&lang=en". Names and values are
// encoded separately, so an "&" or "=" inside them cannot be taken for a separator.
std::string encode_fields(const std::vector<FormField>& fields) {
    std::string out;
    for (const auto& f : fields) {
        if (!out.empty())
            out += '&';
        out += percent_encode(f.name) + "=" + percent_encode(f.value);
    }
    return out;
}

}  // namespace

// Holds pointers to data owned by the caller, which is enough because perform returns only after
// the transfer has ended. At most one of raw and parts is set; with neither, the request has no
// body.
struct HttpClient::Body {
    const std::string* raw = nullptr;
    std::string content_type;
    const std::vector<MultipartPart>* parts = nullptr;
};

std::string percent_encode(const std::string& text, const std::string& keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". The unsigned type keeps c >> 4 within
    // the 16 hex digits. A NUL byte is encoded even if keep contains one.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           (c != 0 && keep.find(static_cast<char>(c)) != keep.npos);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void set_timeout_override_for_testing(Timeout timeout) {
    timeout_override_ms.store(timeout.count());
}

HttpClient::HttpClient() {
    ensure_curl_initialised();
}
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::get(const std::string& url, const std::vector<FormField>& query,
                             Timeout timeout) {
    std::string full = url;
    // An empty URL stays empty even when there are query fields, so that perform still recognises
    // the missing address. Otherwise "&" continues a query already present in the URL and "?"
    // starts a new one.
    if (!url.empty() && !query.empty()) {
        full += (url.find('?') == std::string::npos ? '?' : '&') + encode_fields(query);
    }
    return perform("GET", full, Body{}, timeout, nullptr);
}

HttpResponse HttpClient::post_form(const std::string& url, const std::vector<FormField>& fields,
                                   Timeout timeout) {
    const std::string encoded = encode_fields(fields);
    return perform("POST", url, Body{&encoded, "application/x-www-form-urlencoded", nullptr},
                   timeout, nullptr);
}

HttpResponse HttpClient::post_raw(const std::string& url, const std::string& body,
                                  const std::string& content_type, Timeout timeout) {
    return perform("POST", url, Body{&body, content_type, nullptr}, timeout, nullptr);
}

HttpResponse HttpClient::post_multipart(const std::string& url,
                                        const std::vector<MultipartPart>& parts, Timeout timeout,
                                        const CancelFlag* cancel) {
    return perform("POST", url, Body{nullptr, "", &parts}, timeout, cancel);
}

// The method string is used only for logging. What libcurl sends follows from the body options:
// setting a MIME body or post fields makes it a POST, and with neither it stays a GET. A response
// with any HTTP status, 404 included, is a completed transfer, so callers have to test the status
// themselves.
HttpResponse HttpClient::perform(const char* method, const std::string& url, const Body& body,
                                 Timeout timeout, const CancelFlag* cancel) {
    HttpResponse response;
    if (url.empty()) {
        response.failure = HttpFailure::connection;
        response.error = "no service address configured";
        return response;
    }
    if (log_details())
        log_line(std::string("HTTP ") + method + " " + redact_secrets(url));

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        response.failure = HttpFailure::request;
        response.error = "could not start a transfer";
        return response;
    }
    CURL* h = easy.get();
    Transfer transfer;
    transfer.cancel = cancel;
    char error_buffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    // Keeps libcurl from using signals for its time-outs, which does not work reliably in a
    // program with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Both the first address and any redirect target are limited to HTTP and HTTPS, so a redirect
    // cannot lead to a file or to another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file_.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca_file_.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Lumora");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    // The progress callback is off by default. Without this line on_progress would never run, and
    // upload activity would go unnoticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, on_connected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);

    const Timeout t = effective(timeout);
    if (t.count() > 0) {
        // Limits only the connection phase. No limit on the total time is set, so a long transfer
        // may go on for as long as data keeps moving.
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.count()));
    }

    std::unique_ptr<curl_slist, SlistDeleter> header_list;
    auto add_header = [&](const std::string& hdr) {
        // curl_slist_append returns the head of the extended list. The old head is released first,
        // because reset would otherwise free nodes that the new list still contains.
        header_list.reset(curl_slist_append(header_list.release(), hdr.c_str()));
    };
    for (const auto& hdr : headers_)
        add_header(hdr);
    // A POST must not wait for a "100 Continue" the service may never send.
    add_header("Expect:");

    std::unique_ptr<curl_mime, MimeDeleter> mime;
    if (body.parts) {
        mime.reset(curl_mime_init(h));
        for (const auto& p : *body.parts) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, p.name.c_str());
            // The explicit size lets binary data with NUL bytes through, and libcurl makes its own
            // copy.
            curl_mime_data(part, p.data.data(), p.data.size());
            if (!p.file_name.empty()) {
                curl_mime_filename(part, p.file_name.c_str());
                curl_mime_type(part, p.content_type.empty() ? "application/octet-stream"
                                                            : p.content_type.c_str());
            }
        }
        // No Content-Type is added here, because libcurl writes that header itself along with the
        // boundary it has chosen.
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else if (body.raw) {
        add_header("Content-Type: " + body.content_type);
        // With the size given, the body may contain NUL bytes. libcurl does not copy POSTFIELDS
        // data, so the string has to stay alive and unchanged until the transfer ends.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.raw->size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.raw->data());
    }
    // Set only now because the branch above may still have added a Content-Type.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());

    // Driven through a multi handle polled every 0.1 s, so a cancel flag set
    // while the service is silent is still seen promptly, and so is a
    // service that stopped sending.
    curl_multi_add_handle(multi.get(), h);
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        if (cancel && cancel->is_set()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Applies only once connected, as the connect time-out covers the time before. With a
        // limit of 15 seconds, a service that sends one byte every 10 seconds is never cut off,
        // while one silent for longer than 15 is dropped at the next check.
        if (t.count() > 0 && transfer.connected && Clock::now() - transfer.last_activity > t) {
            result = CURLE_OPERATION_TIMEDOUT;
            std::snprintf(error_buffer, sizeof error_buffer, "no data for %lld ms",
                          static_cast<long long>(t.count()));
            break;
        }
        // Returns early when a socket is ready, so the 100 ms delay only the checks above and not
        // the data.
        curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
    // The transfer's own result is read only if it ran to its end. After a cancel or a stall,
    // running is still non-zero and the code set in the loop stands.
    if (running == 0) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
            if (msg->msg == CURLMSG_DONE)
                result = msg->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), h);

    response.failure = classify(result, transfer.connected);
    if (response.ok()) {
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        // The body is handed over only on success; what arrived before a failure is dropped along
        // with transfer.
        response.body = std::move(transfer.body);
        if (log_details()) {
            log_line("HTTP " + std::to_string(response.status) + " from " + redact_secrets(url) +
                     " (" + std::to_string(response.body.size()) + " bytes)");
        }
    } else {
        // The buffer holds the more specific message. If nothing was written to it, the general
        // text for the result code is used.
        response.error = error_buffer[0] ? error_buffer : curl_easy_strerror(result);
        if (log_details()) {
            log_line(std::string("HTTP ") + method + " " + redact_secrets(url) +
                     " failed: " + redact_secrets(response.error));
        }
    }
    return response;
}

}  // namespace lumora::net
