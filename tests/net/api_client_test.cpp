/*
 * Runs the request functions against a fake service whose replies are set per path, and compares
 * the text or JSON the caller gets back with a fixed expectation. Failures are provoked in two
 * ways: by registering a bad or slow reply, or by pointing the service URL at a port that refuses
 * or drops connections. The requests are then read back from the service to check encoding,
 * headers and parts. Cancel flags are set before or during a request, and the asynchronous fetch
 * hands its outcome to a queue that the test drains itself. A separate table at the end checks how
 * page texts are cleaned before a question is sent.
 */
#include "core/net/api_client.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/net/document_ai.h"
#include "support/log_capture.h"
#include "support/queue_scheduler.h"
#include "support/service_fixture.h"

namespace lumora {
namespace {

using test::Reply;

// One request function seen through the text its caller shows.
struct Function {
    // Used in failure messages, to tell which function a failed expectation belongs to.
    const char* name;
    // The path a reply is registered under. It must be the one that call requests, or the reply
    // never reaches the function.
    const char* path;
    // One entry captures the fixture for its image path, so the table must not outlive the test
    // that built it.
    std::function<std::string()> call;
    // Texts by class: error status, connection, time-out, other request error.
    std::string error_status, connection, timeout, request;
};

// Reduces the two error forms to one string: {"error": text}, or {"status": false, "result":
// text}. A missing status counts as true, so {"result": "x"} alone is not taken for an error.
// Anything else comes back as the whole JSON text, so an unexpected success shows up in the failed
// comparison.
std::string error_of(const Json& j) {
    if (j.contains("error"))
        return j["error"].get<std::string>();
    if (j.contains("result") && j.value("status", true) == false)
        return j["result"].get<std::string>();
    return to_json_text(j);
}

// Adds an image file on disk to the service fixture, because the image upload takes a path and not
// bytes.
class RequestFunctions : public test::ServiceTest {
  protected:
    void SetUp() override {
        // Six bytes are enough, since the tests check the transfer and not the picture. Binary
        // mode keeps \r\n as written, and the temporary stream closes at the end of the statement,
        // so the file is complete before it is uploaded.
        std::ofstream(image_.path() / "pic.png", std::ios::binary) << std::string("\x89PNG\r\n", 6);
    }
    std::string image() const { return (image_.path() / "pic.png").string(); }

    // The wording differs between functions for the same failure, down to a full stop, so each
    // entry spells out its own texts. The document function returns a plain string and needs no
    // error_of.
    std::vector<Function> functions() {
        const std::string no_net = "No internet connection. Please connect and try again.";
        const std::string net_err = "A network error occurred. Please try again later.";
        return {
            {"dictionary", "/rivu_zozed.php",
             [] { return error_of(get_dictionary_definition("w")); }, "No result found.", no_net,
             "Request timed out. Please try again.", net_err},
            {"rare deduzur", "/rare_deduzur.php",
             [this] { return error_of(get_rare_deduzur_with_cancel(image(), "", nullptr)); },
             "Server error. Please try again later.", no_net,
             "The request timed out. Please try again.", net_err},
            {"translate", "/translate.php", [] { return error_of(translate_text("t", "hi")); },
             "Translation failed. Please try again later.", no_net,
             "The translation request timed out. Please try again.", net_err},
            {"document ai", "/ridu_lumora.php", [] { return call_document_ai("q", "d"); },
             "Failed. Please try again later.", no_net, "The request timed out. Please try again.",
             "A network error occurred.."},
        };
    }
    test::TempDir image_;
};

// For each function the service URL is moved from one failure to the next and put back at the end,
// so the following function starts with the fake service again.
TEST_F(RequestFunctions, EveryFailureClassGivesItsText) {
    test::DroppingService dropping;
    for (const auto& f : functions()) {
        service.reply(f.path, Reply{.status = 500});
        EXPECT_EQ(f.call(), f.error_status) << f.name << ", status 500";
        // 204 belongs to the success range but carries no body. It must give the same text as 500,
        // not a parse error.
        service.reply(f.path, Reply{.status = 204, .body = ""});
        EXPECT_EQ(f.call(), f.error_status) << f.name << ", status 204";
        service.reply(f.path, test::slow_reply());
        EXPECT_EQ(f.call(), f.timeout) << f.name << ", slow answer";

        // From here on the replies registered above no longer matter, because the requests go to
        // other addresses. A refused port and a dropped connection must be indistinguishable to
        // the user.
        use_service_url(test::FakeService::refused_base_url());
        EXPECT_EQ(f.call(), f.connection) << f.name << ", refused port";
        use_service_url(dropping.base_url());
        EXPECT_EQ(f.call(), f.connection) << f.name << ", dropped connection";
        {
            // The URL is cleared before the capture starts, so the single expected line comes from
            // the call itself. The block ends the capture before the next function runs.
            use_service_url(std::nullopt);
            test::LogCapture log;
            EXPECT_EQ(f.call(), f.connection) << f.name << ", no service configured";
            EXPECT_EQ(log.lines().size(), 1u) << f.name;
        }
        // Without this the next function's status and time-out cases would run with no service
        // configured and get the connection text.
        use_service_url(service.base_url());
    }
}

// Covers answers that arrive with status 200 but can't be used as they are. The functions treat
// them differently: some report an error, others take the raw text as the result.
TEST_F(RequestFunctions, BodyThatIsNotJsonOrOfTheWrongShape) {
    // JSON bodies are served as text/plain too, so the successful cases show that parsing depends
    // on the body and not on the content type.
    auto reply = [&](const char* path, const char* body) {
        service.reply(path, Reply{.body = body, .content_type = "text/plain"});
    };
    // An unparsable answer counts as a network error here, not as "No result found.", which stands
    // for an error status.
    reply("/rivu_zozed.php", "<html>oops");
    EXPECT_EQ(get_dictionary_definition("w"),
              Json::parse(R"({"error": "A network error occurred. Please try again later."})"));
    // A top-level array is handed through unchanged.
    reply("/rivu_zozed.php", R"([{"meaning": "x"}])");
    EXPECT_EQ(get_dictionary_definition("w"), Json::parse(R"([{"meaning": "x"}])"));

    reply("/rare_deduzur.php", "<html>oops");
    EXPECT_EQ(error_of(get_rare_deduzur(image(), "")),
              "A network error occurred. Please try again later.");
    // This body parses but is not an object, which gives a different text from the unparsable one
    // above.
    reply("/rare_deduzur.php", "[1]");
    EXPECT_EQ(error_of(get_rare_deduzur(image(), "")),
              "Something went wrong while processing the request.");
    reply("/rare_deduzur.php", R"({"status": true, "result": "<p>cat</p>"})");
    EXPECT_EQ(get_rare_deduzur(image(), ""),
              Json::parse(R"({"status": true, "result": "<p>cat</p>"})"));
    // The reply registered just before is a success, so this error can only come from the missing
    // local file. It shares its text with the wrong-shape case.
    EXPECT_EQ(error_of(get_rare_deduzur(image_.path().string() + "/missing.png", "")),
              "Something went wrong while processing the request.");

    struct Translation {
        const char* body;
        Json expected;
    };
    // The cases follow the order of fallbacks. Text that is not JSON is itself the translation. An
    // empty "translated" gives way to "result", and if that is absent too the caller gets an
    // error. An array is valid JSON of the wrong shape, so it is an error and not a translation.
    const Translation translations[] = {
        {"Namaste duniya", Json::parse(R"({"translated": "Namaste duniya"})")},
        {R"({"translated": "", "result": "from result"})",
         Json::parse(R"({"translated": "from result"})")},
        {R"({"translated": "t"})", Json::parse(R"({"translated": "t"})")},
        {R"({"translated": ""})",
         Json::parse(R"({"error": "Translation successful, but no text was returned."})")},
        {R"(["t"])",
         Json::parse(R"({"error": "Something went wrong while translating the text."})")},
    };
    for (const auto& t : translations) {
        reply("/translate.php", t.body);
        EXPECT_EQ(translate_text("x", "hi"), t.expected) << t.body;
    }

    struct Answer {
        const char* body;
        std::string expected;
    };
    const Answer answers[] = {
        {R"({"result": "The answer."})", "The answer."},
        {R"({"answer": "é", "n": [1, 2]})",
         "{\n    \"answer\": \"\\u00e9\",\n    \"n\": [\n        1,\n        2\n    ]\n}"},
        {"plain text answer", "plain text answer"},
    };
    for (const auto& a : answers) {
        reply("/ridu_lumora.php", a.body);
        EXPECT_EQ(call_document_ai("q", "d"), a.expected) << a.body;
    }
}

// Checks the requests themselves. The replies are defaults and the return values are ignored.
TEST_F(RequestFunctions, SendWhatTheServiceExpects) {
    service.reply("/rivu_zozed.php", Reply{});
    get_dictionary_definition("naïve/x y~");
    auto sent = service.last_request();
    EXPECT_EQ(sent.method, "GET");
    // ï is two bytes in UTF-8, hence %C3%AF, and the space becomes %20. The slash and the tilde
    // stay as they are.
    EXPECT_EQ(sent.target, "/rivu_zozed.php?word=na%C3%AFve/x%20y~");

    service.reply("/translate.php", Reply{});
    translate_text("héllo & bye", "hi");
    sent = service.last_request();
    EXPECT_EQ(sent.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.form, (std::vector<std::pair<std::string, std::string>>{{"text", "héllo & bye"},
                                                                           {"lang", "hi"}}));

    service.reply("/ridu_lumora.php", Reply{});
    call_document_ai("Who?", "Ünïcode text");
    sent = service.last_request();
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(
        sent.body,
        R"({"messages": [{"role": "user", "content": "USER_QUESTION:\nWho?\n\nDOCUMENT_CONTEXT:\n)"
        R"(\u00dcn\u00efcode text"}], "max_tokens": 2500})");

    service.reply("/rare_deduzur.php", Reply{});
    struct Prompt {
        const char* prompt;
        bool sent;
    };
    // A prompt that is empty or only white space is left out of the form. Any other is sent
    // untrimmed, so the third keeps its outer spaces.
    for (const Prompt p :
         {Prompt{"", false}, Prompt{" \t\n ", false}, Prompt{"  what is it? ", true}}) {
        get_rare_deduzur(image(), p.prompt);
        sent = service.last_request();
        // Stops the test on a wrong count, because the checks below index into parts.
        ASSERT_EQ(sent.parts.size(), p.sent ? 2u : 1u) << "prompt '" << p.prompt << "'";
        if (p.sent) {
            EXPECT_EQ(sent.parts[0].name, "prompt");
            EXPECT_EQ(sent.parts[0].data, p.prompt);
            EXPECT_EQ(sent.parts[0].file_name, "");
        }
        // The file comes last with or without a prompt, so back() finds it in both cases.
        const auto& file = sent.parts.back();
        EXPECT_EQ(file.name, "file");
        EXPECT_EQ(file.file_name, "pic.png");
        EXPECT_EQ(file.content_type, "image/png");
        EXPECT_EQ(file.data, std::string("\x89PNG\r\n", 6));
    }
}

// Three timings of the flag: set before the call, set during it, and never set.
TEST_F(RequestFunctions, RareDeduzurCancelFlag) {
    service.reply("/rare_deduzur.php", Reply{.body = R"({"status": true, "result": "ok"})"});
    auto cancel = make_cancel_flag();
    cancel->set();
    EXPECT_EQ(get_rare_deduzur_with_cancel(image(), "p", cancel.get()),
              Json::parse(R"({"status": false, "result": "Request canceled"})"));
    // A flag that is already set must stop the call before anything is sent.
    EXPECT_TRUE(service.requests().empty());

    // Set while the request runs: the answer is dropped, the request was made.
    auto late = make_cancel_flag();
    // The answer takes 300 ms and the flag is set after about 100 ms, so it falls inside the wait.
    // Without the delay the answer could arrive first and the call would succeed.
    service.reply("/rare_deduzur.php", Reply{.body = R"({"status": true, "result": "ok"})",
                                             .delay = std::chrono::milliseconds(300)});
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        late->set();
    });
    EXPECT_EQ(get_rare_deduzur_with_cancel(image(), "p", late.get()),
              Json::parse(R"({"status": false, "result": "Request canceled"})"));
    // The thread uses late by reference and must end before it goes away. Destroying a thread that
    // is still joinable would also terminate the program.
    setter.join();
    EXPECT_EQ(service.requests().size(), 1u);

    // The temporary flag lives until the end of the full expression, so the raw pointer stays
    // valid during the call. An unset flag leaves the answer alone.
    EXPECT_EQ(get_rare_deduzur_with_cancel(image(), "p", make_cancel_flag().get()),
              Json::parse(R"({"status": true, "result": "ok"})"));
}

TEST_F(RequestFunctions, FetchDataRoutesOnlyStatus200ToTheCallback) {
    // The scheduler outlives the detached workers: they end before it does
    // because the test waits for each one's posted result.
    static test::QueueScheduler gui;
    struct Case {
        std::string url;
        // Empty when the URL does not lead to the fake service, so there is no reply to register.
        std::optional<Reply> reply;
        std::string body_or_message;
        std::string caption;  // empty: the body callback ran
    };
    // The base URL ends in a slash, so the file name is appended without one, while replies are
    // registered with a leading slash.
    const std::string news = service.base_url() + "live_news.php";
    test::DroppingService dropping;
    const Case cases[] = {
        {news, Reply{.body = R"({"articles": []})"}, R"({"articles": []})", ""},
        {news, Reply{.status = 204, .body = ""},
         "The server responded with an error. Please try again later.", "API Error"},
        {news, Reply{.status = 500}, "The server responded with an error. Please try again later.",
         "API Error"},
        {news, test::slow_reply(),
         "The request timed out. Please check your connection and try again.", "Timeout"},
        {dropping.base_url() + "live_news.php", std::nullopt,
         "No internet connection. Please connect and try again.", "Connection Error"},
        {"notascheme://x", std::nullopt, "A network error occurred. Please try again later.",
         "Network Error"},
    };
    for (const auto& c : cases) {
        if (c.reply)
            service.reply("/live_news.php", *c.reply);
        // Both callbacks write to these by reference. They run inside run_one on this thread, so
        // no lock is needed, but the result must be collected before the next round replaces the
        // variables.
        std::string got, caption;
        int calls = 0;
        fetch_data(
            gui, c.url,
            [&](const std::string& body) {
                got = body;
                ++calls;
            },
            [&](const FetchError& e) {
                got = e.message;
                caption = e.caption;
                ++calls;
            });
        ASSERT_TRUE(gui.run_one(std::chrono::seconds(10))) << c.body_or_message;
        // Waits briefly for a second result. Together with the call count this shows that exactly
        // one of the two callbacks ran, once.
        EXPECT_FALSE(gui.run_one(std::chrono::milliseconds(50)));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.body_or_message);
        EXPECT_EQ(caption, c.caption);
    }
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Each case gives the pages of a document and the single line expected from them.
TEST(PrepareDocText, CleansTheTextSentWithAQuestion) {
    struct Case {
        std::vector<std::string> pages;
        std::string expected;
    };
    // In the first case the XML declaration is removed although it spans a line break, "epub" is
    // cut in any case even inside a word, so "epubcheck Epub2" becomes "check 2", and the trailing
    // no-break space is trimmed. Runs of white space and page borders become one space. A
    // declaration without its closing ?> is kept, so the rest of the page is not lost.
    const Case cases[] = {
        {{" <?xml version='1.0'\n encoding='utf-8'?>Title\n", "\tepubcheck Epub2 done \u00a0"},
         "Title check 2 done"},
        {{"", "", ""}, ""},
        {{"a\n\n\nb", "c"}, "a b c"},
        {{"<?xml without end"}, "<?xml without end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepare_doc_text(c.pages), c.expected);
}

}  // namespace
}  // namespace lumora
