#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace lumora::test {

// One multipart part as the service received it, in the order sent.
struct RecordedPart {
    std::string name;
    std::string file_name;
    std::string content_type;
    std::string data;
};

// Everything the fake service saw of one request.
struct RecordedRequest {
    std::string method;
    std::string path;                               // "/extract.php"
    std::string target;                             // the raw request target, query included
    std::multimap<std::string, std::string> query;  // decoded query parameters
    std::vector<std::pair<std::string, std::string>> form;  // decoded urlencoded body fields
    std::multimap<std::string, std::string> headers;        // names lower-cased
    std::string body;                                       // raw body (empty for multipart)
    std::vector<RecordedPart> parts;                        // multipart parts in order

    std::string header(const std::string& lower_name) const;
};

// What the fake service answers on one path.
struct Reply {
    int status = 200;
    std::string body = "{}";
    std::string content_type = "application/json";
    std::chrono::milliseconds delay{0};  // before the status line and headers
    // A slow body: sent in `chunks` pieces with `chunk_delay` before each.
    std::chrono::milliseconds chunk_delay{0};
    int chunks = 1;
};

// An HTTP(S) service on 127.0.0.1 with a free port, inside the test process
// (cpp-httplib). Every method and path is accepted; a path answers its
// scripted Reply, or 404 when none was scripted. Every request is recorded
// before it is answered. Destruction cuts all waits short.
class FakeService {
  public:
    enum class Mode { http, https };
    explicit FakeService(Mode mode = Mode::http);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // "http://127.0.0.1:PORT/" (or https://), the service base URL.
    std::string base_url() const;
    int port() const { return port_; }
    // https mode: the self-signed certificate, the CA file a client must trust.
    std::string ca_file() const { return cert_file_; }

    void reply(const std::string& path, Reply reply);
    std::vector<RecordedRequest> requests() const;
    // The last request; fails the test (and returns an empty record) when none came.
    RecordedRequest last_request() const;

    // A base URL on a loopback port where nobody listens (connection refused).
    static std::string refused_base_url();

  private:
    void handle(const void* request, void* response, const void* content_reader);
    bool wait(std::chrono::milliseconds d);  // false when the service is stopping

    Mode mode_;
    std::string dir_;
    std::string cert_file_;
    std::string key_file_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stop_cv_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<RecordedRequest> requests_;
};

// A loopback listener that accepts every connection, reads the request head
// and resets the connection without an answer (a dropped connection).
class DroppingService {
  public:
    DroppingService();
    ~DroppingService();
    DroppingService(const DroppingService&) = delete;
    DroppingService& operator=(const DroppingService&) = delete;
    std::string base_url() const;

  private:
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace lumora::test
