// Announcements through a real speech-dispatcher (a private headless one),
// and what happens when no server answers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"
#include "platform/speech_dispatcher_output.h"
#include "support/log_capture.h"
#include "support/speech_server.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Announcements : public testing::Test {
  protected:
    void SetUp() override {
        store = std::make_shared<AppManager>();
        // Written straight into the table as JSON text, so announcements are on without going
        // through a settings save.
        ASSERT_TRUE(store->execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                                   {"speaker_enabled", "true"}));
        set_app_manager(store);
        // Building the store logs lines of its own, and the tests compare the captured lines
        // exactly.
        log.clear();
    }
    void TearDown() override {
        set_screen_reader_output(nullptr);
        set_app_manager(nullptr);
    }
    // A server address where nothing listens.
    std::string nowhere() const { return "unix_socket:" + (scratch.path() / "none").string(); }

    // Members are destroyed in reverse order, so the store declared last is released before the
    // folder that holds its file.
    test::TempAppData appdata;
    test::TempDir scratch;
    test::LogCapture log;
    std::shared_ptr<AppManager> store;
};

TEST_F(Announcements, ReachARunningServerAndInterruptCancelsThePreviousOne) {
    test::HeadlessSpeechServer server;
    if (!server.unavailable_reason().empty())
        GTEST_SKIP() << server.unavailable_reason();
    // Set before the output is created and used, so the connection goes to the private server and
    // not to the one of the desktop session.
    test::ScopedEnv address("SPEECHD_ADDRESS", server.address());
    set_screen_reader_output(platform::create_speech_dispatcher_output({.autospawn = false}));

    // Three hundred sentences keep the server busy long enough for the second announcement to
    // arrive in the middle.
    std::string long_text;
    for (int i = 0; i < 300; ++i)
        long_text += "This is sentence " + std::to_string(i) + ". ";
    sr_speak(long_text);
    ASSERT_TRUE(server.wait_for_text(long_text, 3s)) << "the first announcement never arrived";
    sr_speak("Page 3 of 10");
    ASSERT_TRUE(server.wait_for_text("Page 3 of 10", 3s));
    // The long text was cut off: the first word from the module about it is
    // STOP, not END, and it follows our cancel.
    std::string text, outcome;
    std::size_t first = 0, cancel = 0, at = std::string::npos;
    // The server writes its log on its own schedule, so it is reread every 10 ms until the speech
    // module reports on the first text or three seconds pass.
    for (auto deadline = Clock::now() + 3s; Clock::now() < deadline && at == std::string::npos;) {
        std::this_thread::sleep_for(10ms);
        text = server.log();
        // If the message is not logged yet, first is npos, the searches starting there find
        // nothing either, and the loop goes round again.
        first = text.find("Queueing message |" + long_text);
        cancel = text.find("CANCEL SELF", first);
        // npos is the largest value of its type, so the minimum is the earlier of the two reports,
        // or the only one present; it stays npos only when both are missing.
        at = std::min(text.find("703 STOP", first), text.find("702 END", first));
    }
    ASSERT_NE(at, std::string::npos) << "the server never reported on the first text";
    EXPECT_EQ(text.compare(at, 8, "703 STOP"), 0);
    // This fails for a missing cancel as well, because npos is never less than a real position.
    EXPECT_LT(cancel, at);

    stop_speech();
    EXPECT_TRUE(server.wait_for_text("Page 3 of 10", 0ms));
    // The search starts at the second message, so the cancel that cut off the first text cannot
    // satisfy it.
    EXPECT_NE(server.log().find("CANCEL SELF", text.find("Queueing message |Page 3 of 10|")),
              std::string::npos);
    // No captured line means that neither announcement fell back to the console.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Announcements, WithoutAServerTheyGoToTheConsoleAndTheNextTryWaitsForTheInterval) {
    test::HeadlessSpeechServer server;  // started first: it takes a while
    test::ScopedEnv address("SPEECHD_ADDRESS", nowhere());
    set_screen_reader_output(
        platform::create_speech_dispatcher_output({.autospawn = false, .retry_interval = 1s}));
    sr_speak("Document opened");
    const auto lines = log.lines();
    // The failed connection gives two lines in a fixed order, the reason and then the text itself,
    // so the announcement is not lost.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Screen reader output not available: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "[Fallback SR] Document opened");
    // Skipping only here lets the half that needs no server run everywhere.
    if (!server.unavailable_reason().empty())
        GTEST_SKIP() << server.unavailable_reason();

    // Within the interval no new attempt is made, even though a server runs.
    test::ScopedEnv real_address("SPEECHD_ADDRESS", server.address());
    log.clear();
    sr_speak("Page 2");
    // A new attempt would have delivered the text or logged the reason again; the lone fallback
    // line shows there was none.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[Fallback SR] Page 2"});

    // Just past the one-second retry interval, so the next announcement may connect again.
    std::this_thread::sleep_for(1050ms);
    log.clear();
    sr_speak("Page 3");
    EXPECT_TRUE(server.wait_for_text("Page 3", 3s));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Announcements, AHungServerCostsAtMostTheConnectBoundOnce) {
    // A socket that accepts connections into its backlog but never answers.
    const std::string path = (scratch.path() / "hung").string();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections into the backlog without accept(), so the client connects
    // and then waits for a reply that never comes.
    ASSERT_EQ(listen(fd, 4), 0);
    test::ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + path);
    set_screen_reader_output(platform::create_speech_dispatcher_output({.autospawn = false}));

    auto start = Clock::now();
    sr_speak("Loading");
    const auto first = Clock::now() - start;
    start = Clock::now();
    sr_speak("Still loading");
    const auto second = Clock::now() - start;

    // The first call has to wait out the connect bound, hence a lower limit as well as an upper
    // one. The second must return almost at once, so a hung server does not delay each
    // announcement.
    EXPECT_GE(first, 450ms);
    EXPECT_LT(first, 900ms);
    EXPECT_LT(second, 20ms);
    EXPECT_TRUE(log.contains("[Fallback SR] Loading"));
    EXPECT_TRUE(log.contains("[Fallback SR] Still loading"));
    EXPECT_TRUE(log.contains("Screen reader output not available: no speech server answered"));
    // The output is dropped while the socket is still open; closing the descriptor afterwards is
    // what ends the pending connection.
    set_screen_reader_output(nullptr);
    close(fd);  // the blocked connection attempt fails and its worker ends
}

}  // namespace
}  // namespace lumora
