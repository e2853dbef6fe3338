// The announcement channel's rules, with a recording screen-reader output.
#include "core/speech/sr_speech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/store/app_manager.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

using Lines = std::vector<std::string>;

// Stores texts and stops in one list, so tests can check their order relative to each other. While
// failing is set, both calls throw before recording and leave no entry.
class RecordingOutput : public ScreenReaderOutput {
  public:
    void speak(const std::string& text, bool interrupt) override {
        if (failing)
            throw std::runtime_error("device gone");
        // Announcements may come from several threads at once, and an unguarded emplace_back would
        // corrupt the vector.
        std::lock_guard<std::mutex> guard(lock);
        spoken.emplace_back(text, interrupt);
    }
    void stop() override {
        if (failing)
            throw std::runtime_error("device gone");
        std::lock_guard<std::mutex> guard(lock);
        // A stop is kept as a marker text, with the flag fixed at true since stop() has no flag of
        // its own.
        spoken.emplace_back("<stop>", true);
    }
    bool available() override { return reachable; }

    std::mutex lock;
    std::vector<std::pair<std::string, bool>> spoken;
    bool failing = false;
    bool reachable = true;
};

class SrSpeech : public testing::Test {
  protected:
    void SetUp() override {
        store = std::make_shared<AppManager>();
        set_app_manager(store);
        set_screen_reader_output(output);
        // Drops the lines logged while the store was built, so tests can compare the whole log.
        log.clear();
    }
    void TearDown() override {
        set_app_manager(nullptr);
        set_screen_reader_output(nullptr);
    }
    // Written without a commit, whose background thread would log a line.
    void set_speaker(const Json& value) {
        // The value column holds JSON text, so a null setting is stored as the word null, not as
        // an SQL NULL.
        ASSERT_TRUE(store->execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                                   {"speaker_enabled", to_json_text(value)}));
    }

    test::TempAppData appdata;
    test::LogCapture log;
    std::shared_ptr<AppManager> store;
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
};

TEST_F(SrSpeech, WithoutARegisteredStoreOnlyTheWarningIsPrinted) {
    set_app_manager(nullptr);
    sr_speak("Document opened");
    stop_speech();
    // Two calls were made but a single warning is expected, so the pair must not log it twice.
    EXPECT_EQ(log.lines(), Lines{"Warning: app_manager not set, speaker disabled by default."});
    EXPECT_TRUE(output->spoken.empty());
}

TEST_F(SrSpeech, SpeakerOffOrNullSilencesEverythingWithoutAConsoleLine) {
    // A stored null counts as off, just like false.
    for (const Json& off : {Json(false), Json(nullptr)}) {
        set_speaker(off);
        log.clear();
        sr_speak("Document opened");
        stop_speech();
        // With no output registered, an enabled speaker would print the fallback line, so silence
        // here proves that the setting is checked first.
        set_screen_reader_output(nullptr);  // not even the fallback line
        sr_speak("Document opened");
        set_screen_reader_output(output);
        EXPECT_TRUE(log.lines().empty()) << off.dump();
        EXPECT_TRUE(output->spoken.empty()) << off.dump();
    }
}

TEST_F(SrSpeech, SpeaksWithTheCallersInterruptFlagAndRereadsTheSettingEachTime) {
    set_speaker(true);
    sr_speak("Page 2");
    sr_speak("Queued", false);
    // An empty text is passed on, not dropped; stop_speech() sends one too.
    sr_speak("");
    // The output and store stay registered as they are, so only a fresh read of the setting can
    // silence the next call.
    set_speaker(false);
    sr_speak("Not said");
    // "Page 2" was sent without a flag and is recorded with true, so interrupting is the default.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Page 2", true}, {"Queued", false}, {"", true}};
    EXPECT_EQ(output->spoken, expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SrSpeech, FallsBackToTheConsoleWhenNoScreenReaderIsReachable) {
    set_speaker(true);
    set_screen_reader_output(nullptr);
    sr_speak("Bookmark added");
    // The second way to have no screen reader: an output is registered but says it is not
    // available. Both ways must give the same console line.
    output->reachable = false;
    set_screen_reader_output(output);
    sr_speak("Bookmark removed");
    stop_speech();  // nothing to stop, and silent about it
    EXPECT_EQ(log.lines(),
              (Lines{"[Fallback SR] Bookmark added", "[Fallback SR] Bookmark removed"}));
    EXPECT_TRUE(output->spoken.empty());
}

TEST_F(SrSpeech, AFailingOutputEndsAsConsoleLinesNotAsAnError) {
    set_speaker(true);
    output->failing = true;
    sr_speak("Saved");
    stop_speech();
    // A failed announcement logs the reason and then its text; a failed stop has no text to save
    // and logs only the reason.
    EXPECT_EQ(log.lines(), (Lines{"Speech failed: device gone", "[Fallback SR] Saved",
                                  "Stop speech failed: device gone"}));
}

TEST_F(SrSpeech, StopSpeechStopsWaitsAndSpeaksAnEmptyInterruptingText) {
    set_speaker(true);
    const auto start = std::chrono::steady_clock::now();
    stop_speech();
    const auto waited = std::chrono::steady_clock::now() - start;
    // Only a lower bound is checked, since a sleep may last longer than asked on a busy machine.
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    // The order matters: the empty text comes after the stop and carries the interrupt flag.
    const std::vector<std::pair<std::string, bool>> expected = {{"<stop>", true}, {"", true}};
    EXPECT_EQ(output->spoken, expected);
}

TEST_F(SrSpeech, SafeToCallFromManyThreadsAtOnce) {
    set_speaker(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The number is captured by value, because the loop variable changes while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                sr_speak("worker " + std::to_string(t));
        });
    }
    // Registrations may change under the callers; the last one wins.
    set_app_manager(store);
    // All threads are joined before the list is read, so the check below needs no lock.
    for (auto& thread : threads)
        thread.join();
    // 8 threads times 25 calls make 200 entries; a lost or doubled announcement would change the
    // count.
    EXPECT_EQ(output->spoken.size(), 200u);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace lumora
