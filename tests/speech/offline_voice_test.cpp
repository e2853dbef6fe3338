// The offline voice module's sessions, queue and defaults, over an engine
// whose utterances last until the test lets them end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/speech/speech.h"
#include "support/log_capture.h"

namespace lumora::speech {
namespace {

using namespace std::chrono_literals;

// What every engine made by the factory below did, in order.
struct EngineLog {
    std::mutex lock;
    std::condition_variable changed;
    // Appended in the order the calls took the lock, so calls from different threads are merged
    // into one sequence.
    std::vector<std::string> events;  // "engine 2: say Hello", "engine 1: stop", ...
    int engines = 0;
    // Nothing sets this back to false, so after the first release later utterances on this log
    // return without waiting.
    bool release = false;  // lets every running say() return
    bool fail_make = false;
    bool refuse_voices = false;

    // Takes the lock itself, so a caller must not already hold it: std::mutex cannot be locked
    // twice by one thread.
    void add(const std::string& event) {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
        changed.notify_all();
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    void finish_utterances() {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
        changed.notify_all();
    }
};

// Records each action under its own engine number, which lets a test tell a replaced engine from
// its successor. An utterance blocks the calling thread until the log's release or this engine's
// stop() ends it.
class GatedEngine : public VoiceEngine {
  public:
    GatedEngine(std::shared_ptr<EngineLog> log, int number)
        : log_ptr_(std::move(log)), log_(*log_ptr_), name_("engine " + std::to_string(number)) {}
    std::vector<Voice> voices() override {
        if (log_.refuse_voices)
            throw std::runtime_error("no voices");
        return {{"v1", "Voice One"}, {"v2", "Voice Two"}};
    }
    void set_voice(const std::string& id) override {
        // Throws before anything is logged, so a refused voice leaves no event for the tests to
        // find.
        if (id == "missing")
            throw std::runtime_error("unknown voice");
        log_.add(name_ + ": voice " + id);
    }
    void set_rate(int rate) override { log_.add(name_ + ": rate " + std::to_string(rate)); }
    // Logs "say" on entry and "said" on return. A stopped utterance ends in "said" too, so that
    // event shows only that the call returned, not that the text was spoken to its end.
    void say(const std::string& text) override {
        log_.add(name_ + ": say " + text);
        std::unique_lock<std::mutex> guard(log_.lock);
        log_.changed.wait(guard, [&] { return log_.release || stopped_; });
        // Pushed directly because the guard holds the lock again once the wait returns; add()
        // would lock the same mutex a second time.
        log_.events.push_back(name_ + ": said " + text);
    }
    void stop() override {
        // Set before add(), whose notification wakes the waiting say(); the other way round, the
        // waiter could check the flag too early and go back to sleep.
        stopped_ = true;
        log_.add(name_ + ": stop");
    }

  private:
    std::shared_ptr<EngineLog> log_ptr_;  // workers may finish after the test
    // Bound to *log_ptr_, so it has to stay declared after that pointer: members are initialised
    // in declaration order.
    EngineLog& log_;
    std::string name_;
    std::atomic<bool> stopped_{false};
};

// Polls about once a millisecond for up to two seconds, because workers act on their own threads.
// The condition is tested before the deadline, so one that already holds returns without sleeping.
template <typename Cond>
bool eventually(Cond cond) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Picks one engine's events and strips the prefix: for number 1, "engine 1: stop" becomes "stop",
// while "engine 12: stop" is skipped because the colon is part of the prefix.
std::vector<std::string> of_engine(const std::vector<std::string>& events, int number) {
    const std::string prefix = "engine " + std::to_string(number) + ": ";
    std::vector<std::string> mine;
    for (const auto& e : events) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // starts-with test.
        if (e.rfind(prefix, 0) == 0)
            mine.push_back(e.substr(prefix.size()));
    }
    return mine;
}

bool contains(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

class OfflineVoice : public testing::Test {
  protected:
    // The defaults outlive a fixture, so they are cleared first; a voice or rate left from an
    // earlier test would add events to this one.
    void SetUp() override {
        set_default_voice(std::nullopt);
        set_default_rate(std::nullopt);
        // The factory holds its own share of the log. Numbers start at 1, and a failed creation
        // uses none, since the throw comes before the increment.
        set_voice_engine_factory([log = engines]() -> std::unique_ptr<VoiceEngine> {
            std::lock_guard<std::mutex> guard(log->lock);
            if (log->fail_make)
                throw std::runtime_error("no speech engine");
            return std::make_unique<GatedEngine>(log, ++log->engines);
        });
    }
    void TearDown() override {
        stop_reading_session();
        // Lets a say() that is still blocked return, so its worker can end after the test.
        engines->finish_utterances();
        set_voice_engine_factory(nullptr);
    }

    test::LogCapture log;
    // Shared with workers that may still finish after the test.
    std::shared_ptr<EngineLog> engines = std::make_shared<EngineLog>();
};

TEST_F(OfflineVoice, SpeakOutsideASessionSaysNothing) {
    speak("before");
    start_reading_session();
    stop_reading_session();
    speak("after");
    silence();  // makes an engine but still no worker
    speak("after silence");
    // An event that must not happen cannot be waited for, so a stray worker is given time to show
    // itself.
    std::this_thread::sleep_for(50ms);
    for (const auto& event : engines->snapshot())
        EXPECT_EQ(event.find("say"), std::string::npos);
    EXPECT_FALSE(is_speaking());
}

TEST_F(OfflineVoice, UtterancesRunOneAtATimeAndIsSpeakingFollowsTheLatest) {
    start_reading_session();
    speak("one");
    ASSERT_TRUE(eventually([] { return is_speaking(); }));
    speak("two");  // waits behind "one": the latest is not running yet
    EXPECT_FALSE(is_speaking());
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(contains(engines->snapshot(), "engine 1: say two"));
    // One release is enough for both: "one" returns, and "two" finds the flag already set when its
    // turn comes.
    engines->finish_utterances();
    ASSERT_TRUE(eventually([&] { return contains(engines->snapshot(), "engine 1: said two"); }));
    EXPECT_TRUE(eventually([] { return !is_speaking(); }));
}

TEST_F(OfflineVoice, SilenceCutsTheUtteranceAndSwapsInAFreshEngineWithTheDefaults) {
    set_default_voice("v2");
    set_default_rate(250);
    start_reading_session();
    speak("long line");
    ASSERT_TRUE(eventually([] { return is_speaking(); }));
    silence();
    EXPECT_TRUE(eventually([] { return !is_speaking(); }));
    speak("next line");
    ASSERT_TRUE(
        eventually([&] { return contains(engines->snapshot(), "engine 2: say next line"); }));
    // The release flag is still false here, so engine 2 is blocked inside say() and its list ends
    // without a "said" event.
    const auto events = engines->snapshot();
    EXPECT_EQ(of_engine(events, 1),
              (std::vector<std::string>{"voice v2", "rate 250", "say long line", "stop",
                                        "said long line"}));
    EXPECT_EQ(of_engine(events, 2),
              (std::vector<std::string>{"voice v2", "rate 250", "say next line"}));
}

TEST_F(OfflineVoice, StopReadingSessionDropsQueuedUtterances) {
    start_reading_session();
    speak("current");
    speak("queued");
    // Makes sure "current" has entered say() before the session stops; otherwise it could be
    // dropped along with the queue.
    ASSERT_TRUE(eventually([&] { return contains(engines->snapshot(), "engine 1: say current"); }));
    stop_reading_session();
    // Nothing has been released yet, so only the engine's stop() can have ended this utterance.
    EXPECT_TRUE(
        eventually([&] { return contains(engines->snapshot(), "engine 1: said current"); }));
    // With the gate open, a surviving "queued" would no longer be held back by anything and would
    // show up during the pause.
    engines->finish_utterances();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(contains(engines->snapshot(), "engine 1: say queued"));
    EXPECT_FALSE(is_speaking());
}

TEST_F(OfflineVoice, DefaultsReachTheCurrentEngineAndLaterOnes) {
    start_reading_session();
    set_default_voice("v1");
    set_default_rate(180);
    set_default_voice("missing");  // refused by the engine: ignored there
    set_default_voice(std::nullopt);
    set_default_rate(0);
    silence();  // engine 2: no voice, no rate of ours
    // The exact list also proves absences: no event for "missing", none for rate 0, and none at
    // all from engine 2.
    EXPECT_EQ(
        engines->snapshot(),
        (std::vector<std::string>{"engine 1: voice v1", "engine 1: rate 180", "engine 1: stop"}));
    EXPECT_EQ(default_voice(), std::nullopt);
    EXPECT_EQ(default_rate(), 0);
}

TEST_F(OfflineVoice, ARefusedStoredVoiceStillLeavesAVoiceThatSpeaks) {
    set_default_voice("missing");
    start_reading_session();
    speak("hello");
    // The number 1 shows that the engine which refused the voice is kept and used, not replaced.
    EXPECT_TRUE(eventually([&] { return contains(engines->snapshot(), "engine 1: say hello"); }));
    EXPECT_TRUE(log.contains("Default voice not used: unknown voice"));
}

TEST_F(OfflineVoice, WithoutAnEngineSpeakIsSilentAndVoicesAreEmpty) {
    // Three failures follow this working case in turn: the engine refuses to list voices, the
    // factory throws, and finally no factory is registered.
    EXPECT_EQ(get_available_voices().size(), 2u);
    engines->refuse_voices = true;
    EXPECT_TRUE(get_available_voices().empty());
    engines->fail_make = true;
    EXPECT_TRUE(get_available_voices().empty());
    start_reading_session();
    speak("nothing");
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(is_speaking());
    set_voice_engine_factory(nullptr);
    EXPECT_TRUE(get_available_voices().empty());
}

}  // namespace
}  // namespace lumora::speech
