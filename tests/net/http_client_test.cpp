/*
 * Checks the HTTP client at the level of single transfers, against local fake servers. A result
 * separates transport failure from HTTP status, so the tests look at the failure class first and
 * at status or body after that. Bodies and queries are compared with what the server received, to
 * prove that encoding loses nothing. The time-out override and the log level are global settings,
 * so tests that change them put them back.
 */
#include "core/net/http_client.h"

#include <gtest/gtest.h>

#include "core/net/http_log.h"
#include "support/delayed_cancel.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace lumora::net {
namespace {

using namespace std::chrono_literals;
using test::FakeService;
using test::Reply;

// Shortens every time-out to one second for the test's life.
struct ShortTimeouts {
    // Takes precedence over the time-out passed to a call, so the 10 s given in the tests below
    // become 1 s.
    ShortTimeouts() { set_timeout_override_for_testing(1000ms); }
    // Zero ends the override. Without it, later tests would run with the short limit.
    ~ShortTimeouts() { set_timeout_override_for_testing(0ms); }
};

TEST(HttpClient, TellsFailureClassesApart) {
    ShortTimeouts short_timeouts;
    FakeService service;
    // Three times the shortened limit, so the time-out comes well before the answer.
    service.reply("/slow", Reply{.delay = 3000ms});
    test::DroppingService dropping;
    struct Case {
        const char* what;
        std::string url;
        HttpFailure expected;
    };
    // Name lookup failures and an empty URL count as connection failures, because the user sees
    // them as "no connection". A scheme other than http is a fault of the request itself. Names
    // under .invalid are reserved and never resolve.
    const Case cases[] = {
        {"refused port", FakeService::refused_base_url() + "x", HttpFailure::connection},
        {"dropped connection", dropping.base_url() + "x", HttpFailure::connection},
        {"unresolvable name", "http://lumora-no-such-host.invalid/x", HttpFailure::connection},
        {"no service configured", "", HttpFailure::connection},
        {"answer slower than the time-out", service.base_url() + "slow", HttpFailure::timeout},
        {"not an http URL", "ftp://127.0.0.1/x", HttpFailure::request},
    };
    for (const auto& c : cases) {
        // A new client for each case, so that no connection or state carries over from the one
        // before.
        HttpClient client;
        const auto r = client.get(c.url, {}, 10s);
        EXPECT_EQ(r.failure, c.expected) << c.what << ": " << r.error;
    }
}

// A limit on the whole transfer would fail here, since 1.6 s exceeds the 1 s override, while each
// 400 ms gap stays below it.
TEST(HttpClient, TimeOutBoundsEachWaitNotTheWholeTransfer) {
    ShortTimeouts short_timeouts;
    FakeService service;
    // Four pieces 400 ms apart: 1.6 s in all, never 1 s without data.
    service.reply(
        "/trickle",
        Reply{.body = "abcdefgh", .content_type = "text/plain", .chunk_delay = 400ms, .chunks = 4});
    HttpClient client;
    const auto r = client.get(service.base_url() + "trickle", {}, 10s);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "abcdefgh");
}

TEST(HttpClient, ReturnsStatusAndBodyBytesAsSent) {
    FakeService service;
    // The explicit length is needed because the first byte is zero; without it the string would be
    // empty.
    const std::string bytes("\x00\xff\x01text", 7);
    service.reply("/bin", Reply{.status = 500, .body = bytes, .content_type = "application/x-b"});
    HttpClient client;
    const auto r = client.get(service.base_url() + "bin", {{"a b", "ä/&"}}, 10s);
    // ok() speaks for the transfer alone: a 500 that arrives complete is not a failure, and
    // callers must look at status themselves.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, bytes);
    const auto sent = service.last_request();
    EXPECT_EQ(sent.method, "GET");
    // Query values are escaped more strictly than a path: the slash becomes %2F, and & becomes %26
    // so that it can't start another parameter.
    EXPECT_EQ(sent.target, "/bin?a%20b=%C3%A4%2F%26");
}

TEST(HttpClient, SendsFormJsonAndMultipartBodies) {
    FakeService service;
    service.reply("/p", Reply{});
    const std::string base = service.base_url() + "p";

    // The & inside the value must be escaped, or the server would see three fields instead of two.
    HttpClient().post_form(base, {{"text", "a&b c"}, {"lang", "hi"}}, 10s);
    auto sent = service.last_request();
    EXPECT_EQ(sent.header("content-type"), "application/x-www-form-urlencoded");
    ASSERT_EQ(sent.form.size(), 2u);
    EXPECT_EQ(sent.form[0], (std::pair<std::string, std::string>{"text", "a&b c"}));
    EXPECT_EQ(sent.form[1], (std::pair<std::string, std::string>{"lang", "hi"}));

    HttpClient().post_raw(base, R"({"k": 1})", "application/json", 10s);
    sent = service.last_request();
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.body, R"({"k": 1})");

    const std::string image("\xff\xd8\x00jpeg", 7);
    // An empty file name makes a part a plain field, and one with a name is sent as a file. The
    // image contains a zero byte, so the size check implied by the comparison shows that data
    // isn't cut there.
    HttpClient().post_multipart(
        base, {{"prompt", " say ", "", ""}, {"file", image, "a b.png", "image/png"}}, 10s);
    sent = service.last_request();
    ASSERT_EQ(sent.parts.size(), 2u);
    EXPECT_EQ(sent.parts[0].name, "prompt");
    EXPECT_EQ(sent.parts[0].data, " say ");
    EXPECT_EQ(sent.parts[0].file_name, "");
    EXPECT_EQ(sent.parts[1].name, "file");
    EXPECT_EQ(sent.parts[1].file_name, "a b.png");
    EXPECT_EQ(sent.parts[1].content_type, "image/png");
    EXPECT_EQ(sent.parts[1].data, image);
}

// The answer takes 10 s and the time-out is 60 s, so a return shortly after 300 ms can only be due
// to the flag.
TEST(HttpClient, CancelAbandonsTheUploadPromptly) {
    FakeService service;
    service.reply("/extract.php", Reply{.delay = 10s});
    auto cancel = make_cancel_flag();
    test::DelayedCancel canceller(*cancel, 300ms);
    HttpClient client;
    const auto r = client.post_multipart(
        service.base_url() + "extract.php",
        {{"file", std::string(200000, 'x'), "page.jpg", "image/jpeg"}}, 60s, cancel.get());
    // Taken before any check, so that their cost is not counted.
    const auto returned_at = std::chrono::steady_clock::now();
    EXPECT_EQ(r.failure, HttpFailure::cancelled);
    // Measured from the moment the flag was set and not from the start of the call, so a late
    // canceller thread does not distort the result.
    EXPECT_LT(returned_at - canceller.cancelled_at(), 200ms);
}

// The same server is asked twice, first with the default trust and then with its own CA file. The
// second request proves that the first failed because of the certificate and not because the
// server was down.
TEST(HttpClient, VerifiesTlsCertificates) {
    FakeService service(FakeService::Mode::https);
    service.reply("/t", Reply{.body = "secure"});
    {
        HttpClient client;
        const auto r = client.get(service.base_url() + "t", {}, 10s);
        EXPECT_EQ(r.failure, HttpFailure::connection) << "a self-signed certificate was accepted";
    }
    {
        HttpClient client;
        client.set_ca_file(service.ca_file());
        const auto r = client.get(service.base_url() + "t", {}, 10s);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.body, "secure");
    }
}

TEST(HttpClient, LogsDetailsOnlyAtInfoAndNeverTheKey) {
    // The configured key is what the log must recognise by value, wherever it appears.
    test::ScopedEnv key("LUMORA_GEMINI_API_KEY", "SECRET123");
    FakeService service;
    service.reply("/g", Reply{});
    const std::string url = service.base_url() + "g";
    test::LogCapture log;

    // At warning level a successful request must leave no trace in the log.
    set_http_log_level(HttpLogLevel::warning);
    HttpClient().get(url, {{"key", "SECRET123"}}, 10s);
    EXPECT_TRUE(log.lines().empty());

    set_http_log_level(HttpLogLevel::info);
    // Three places a key can appear: as a parameter, already inside the URL, and in the path of a
    // request that fails. OTHERKEY is not the configured key, so it can be recognised by its
    // parameter name only.
    HttpClient().get(url, {{"key", "SECRET123"}}, 10s);
    HttpClient().get(url + "?key=OTHERKEY&x=1", {}, 10s);
    HttpClient().get(FakeService::refused_base_url() + "SECRET123", {}, 10s);
    set_http_log_level(HttpLogLevel::warning);

    // Guards the loop below, which would pass on an empty log.
    EXPECT_GE(log.lines().size(), 4u);
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("SECRET123"), std::string::npos) << line;
        EXPECT_EQ(line.find("OTHERKEY"), std::string::npos) << line;
    }
    // Redaction must affect the log alone, so the server still gets the real key. The refused
    // request never reached it, which makes this one the last.
    EXPECT_EQ(service.requests().back().query.find("key")->second, "OTHERKEY");
}

}  // namespace
}  // namespace lumora::net
