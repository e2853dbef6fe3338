/*
 * Gives client tests real loopback peers. FakeService runs an httplib server on its own thread and
 * passes every request to handle(), which records it, looks up the reply scripted for its path and
 * sends that, with delays if asked. One mutex guards the recordings, the replies and the stopping
 * flag, and every delay waits on a condition variable so that destruction can interrupt it.
 * DroppingService works on raw sockets instead, because it has to break the connection, and
 * refused_base_url() yields a port with no listener.
 */
#include "support/fake_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace lumora::test {
namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which bytes above 0x7f can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string url_decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits before decoding, so an encoded %26 or %3D stays part of its value. Order and duplicates
// are kept: "a=1&b" gives a with "1" and b with an empty value. Empty text gives no fields, but a
// trailing & adds one with an empty name and value.
std::vector<std::pair<std::string, std::string>> parse_fields(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const auto amp = text.find('&', start);
        const std::string item = text.substr(start, amp == std::string::npos ? amp : amp - start);
        const auto eq = item.find('=');
        fields.emplace_back(url_decode(item.substr(0, eq)),
                            eq == std::string::npos ? "" : url_decode(item.substr(eq + 1)));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return fields;
}

// Runs a program with an argument vector and waits for it.
int run_program(const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the spawn; the list must end with a null
    // pointer.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's stdout and stderr to /dev/null, keeping its chatter out of the test
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and counts as -1, like one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string RecordedRequest::header(const std::string& lower_name) const {
    // handle() stores names in lower case, so the lookup works only with a lower-case name; a
    // missing header gives an empty string.
    const auto it = headers.find(lower_name);
    return it == headers.end() ? "" : it->second;
}

FakeService::FakeService(Mode mode) : mode_(mode) {
    if (mode_ == Mode::https) {
        char tmpl[] = "/tmp/lumora_fake_tls_XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        cert_file_ = dir_ + "/cert.pem";
        key_file_ = dir_ + "/key.pem";
        const int rc = run_program({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                    "-keyout", key_file_, "-out", cert_file_, "-days", "2", "-subj",
                                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (rc != 0)
            throw std::runtime_error("openssl could not make a certificate");
        server_ = std::make_unique<httplib::SSLServer>(cert_file_.c_str(), key_file_.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    auto with_reader = [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
        handle(&req, &res, &reader);
    };
    auto without_reader = [this](const httplib::Request& req, httplib::Response& res) {
        handle(&req, &res, nullptr);
    };
    // GET and DELETE are registered without a content reader, so a body is recorded only for POST
    // and PUT.
    server_->Get(".*", without_reader);
    server_->Delete(".*", without_reader);
    server_->Post(".*", with_reader);
    server_->Put(".*", with_reader);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("fake service could not bind");
    // The port is already bound here, so port_ is final before the thread starts. The loop below
    // holds the constructor until the server runs, so tests can connect at once and the
    // destructor's stop() meets a running server.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService() {
    {
        // Set under the mutex so that a waiter between checking the flag and going to sleep cannot
        // miss the notification. Waits are released before stop() and join(), which would
        // otherwise last as long as the scripted delays.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_cv_.notify_all();
    server_->stop();
    thread_.join();
    if (!dir_.empty())
        std::filesystem::remove_all(dir_);
}

std::string FakeService::base_url() const {
    return std::string(mode_ == Mode::https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port_) + "/";
}

void FakeService::reply(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier reply for the path. A request that is already being answered keeps the
    // copy it took.
    replies_[path] = std::move(reply);
}

std::vector<RecordedRequest> FakeService::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

RecordedRequest FakeService::last_request() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requests_.empty()) {
        // ADD_FAILURE does not leave the function, so an empty record is returned and the test
        // goes on.
        ADD_FAILURE() << "the fake service received no request";
        return {};
    }
    return requests_.back();
}

bool FakeService::wait(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns the predicate's value: a full wait ends with stopping_ false and gives
    // true. If stopping has already begun it returns at once.
    return !stop_cv_.wait_for(lock, d, [this] { return stopping_; });
}

// The void pointers keep httplib's types out of the header; the casts must match what the two
// lambdas in the constructor pass. A null content_reader means there is no body to read.
void FakeService::handle(const void* request, void* response, const void* content_reader) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.target = req.target;
    for (const auto& [k, v] : req.params)
        rec.query.emplace(k, v);
    for (const auto& [k, v] : req.headers)
        rec.headers.emplace(lower(k), v);
    if (content_reader) {
        const auto& reader = *static_cast<const httplib::ContentReader*>(content_reader);
        if (req.is_multipart_form_data()) {
            // The first callback opens a part and the second appends to the latest one; data may
            // arrive in several pieces.
            reader(
                [&](const httplib::MultipartFormData& part) {
                    rec.parts.push_back({part.name, part.filename, part.content_type, ""});
                    return true;
                },
                [&](const char* data, size_t n) {
                    rec.parts.back().data.append(data, n);
                    return true;
                });
        } else {
            reader([&](const char* data, size_t n) {
                rec.body.append(data, n);
                return true;
            });
            // A prefix test, so a content type followed by "; charset=utf-8" still counts as a
            // form.
            if (lower(rec.header("content-type")).rfind("application/x-www-form-urlencoded", 0) ==
                0) {
                rec.form = parse_fields(rec.body);
            }
        }
    }
    Reply reply;
    bool scripted = false;
    {
        // Recording and lookup share one lock, and the reply is copied out so the lock is free
        // before wait(), which takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(rec);
        const auto it = replies_.find(req.path);
        if (it != replies_.end()) {
            reply = it->second;
            scripted = true;
        }
    }
    if (!scripted) {
        res.status = 404;
        res.set_content("no reply scripted for " + req.path, "text/plain");
        return;
    }
    if (reply.delay.count() > 0 && !wait(reply.delay))
        return;
    res.status = reply.status;
    // Without a chunk delay the body goes out whole and chunks is ignored.
    if (reply.chunk_delay.count() == 0) {
        res.set_content(reply.body, reply.content_type.c_str());
        return;
    }
    const int chunks = std::max(1, reply.chunks);
    // Rounds up so the pieces cover the whole body: 10 bytes in 3 chunks gives a piece of 4, sent
    // as 4, 4 and 2. Short bodies can need fewer pieces than asked: 5 bytes in 4 chunks go as 2, 2
    // and 1. The minimum of 1 above prevents a division by zero.
    const size_t piece = (reply.body.size() + chunks - 1) / chunks;
    res.set_chunked_content_provider(
        reply.content_type, [this, reply, piece](size_t offset, httplib::DataSink& sink) {
            if (!wait(reply.chunk_delay))
                return false;
            const size_t n = std::min(piece, reply.body.size() - offset);
            sink.write(reply.body.data() + offset, n);
            // done() ends the chunked body; without it the provider would be called again.
            if (offset + n >= reply.body.size())
                sink.done();
            return true;
        });
}

std::string FakeService::refused_base_url() {
    // Bound but never listening: the port stays ours only while the socket
    // is open, so close it and rely on nobody taking it in the next moment.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

DroppingService::DroppingService() {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 16) != 0) {
        throw std::runtime_error("dropping service could not listen");
    }
    socklen_t len = sizeof addr;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{listen_fd_, POLLIN, 0};
            // The 50 ms limit brings the loop back to check stopping_; a blocking accept could
            // hold up the destructor indefinitely.
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Read what arrives within a moment, then reset the connection.
            std::string head;
            char buf[4096];
            // Stops at the blank line that ends a request head, or after ten rounds of up to 20
            // ms, so a silent client holds the thread for about 200 ms at most.
            for (int i = 0; i < 10 && head.find("\r\n\r\n") == std::string::npos; ++i) {
                pollfd c{fd, POLLIN, 0};
                if (poll(&c, 1, 20) <= 0)
                    continue;
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, static_cast<size_t>(n));
            }
            // Linger switched on with a zero timeout makes close() send a reset instead of an
            // orderly shutdown.
            linger l{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            close(fd);
        }
    });
}

DroppingService::~DroppingService() {
    stopping_ = true;
    // Joined before the listening socket is closed, so the thread never polls a descriptor that is
    // closed or already reused.
    thread_.join();
    close(listen_fd_);
}

std::string DroppingService::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace lumora::test
