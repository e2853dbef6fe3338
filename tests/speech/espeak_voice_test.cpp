// The espeak-ng voice: its voices and limits, the sound it hands to the
// player, and its timing when it really plays (to mpv's null output on a
// machine without a sound card, at real speed).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/speech/speech.h"
#include "platform/espeak_voice_engine.h"
#include "platform/mpv_audio_player.h"
#include "support/fake_audio_player.h"
#include "support/log_capture.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Read during static initialisation, when every linked library is loaded and
// no test has made an engine yet.
const bool espeak_loaded_at_start = dlopen("libespeak-ng.so.1", RTLD_LAZY | RTLD_NOLOAD) != nullptr;

constexpr const char* kSentence =
    "The quick brown fox jumps over the lazy dog near the river bank.";

// Seconds of sound in a mono 16-bit WAV file as the engine writes it.
double wav_seconds(const std::string& wav) {
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) {
        return -1;
    }
    uint32_t rate = 0, data = 0;
    std::memcpy(&rate, wav.data() + 24, 4);
    std::memcpy(&data, wav.data() + 40, 4);
    return data / 2.0 / rate;
}

template <typename Cond>
bool wait_until(Cond cond, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Linked directly, espeak-ng and its sound libraries would load with every
// start of every program; the first engine opens them instead.
TEST(EspeakVoice, LibraryIsOpenedByTheFirstEngineOnly) {
    EXPECT_FALSE(espeak_loaded_at_start);
    platform::create_espeak_voice_engine();
    EXPECT_NE(dlopen("libespeak-ng.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

TEST(EspeakVoice, ListsTheInstalledVoicesWithIdentifierAndName) {
    speech::set_voice_engine_factory(platform::create_espeak_voice_engine);
    const auto voices = speech::get_available_voices();
    speech::set_voice_engine_factory(nullptr);
    ASSERT_GT(voices.size(), 10u);
    bool british = false;
    for (const auto& v : voices) {
        EXPECT_FALSE(v.id.empty());
        EXPECT_FALSE(v.name.empty());
        british |= v.id == "gmw/en" && v.name == "English (Great Britain)";
    }
    EXPECT_TRUE(british);
}

TEST(EspeakVoice, RefusesUnknownVoicesAndRatesOutsideFiftyToFourHundred) {
    auto engine = platform::create_espeak_voice_engine();
    EXPECT_THROW(engine->set_voice("no/such-voice"), std::runtime_error);
    EXPECT_NO_THROW(engine->set_voice("gmw/en-US"));
    const std::pair<int, bool> rates[] = {{49, false}, {50, true}, {400, true}, {401, false}};
    for (const auto& [rate, accepted] : rates) {
        if (accepted) {
            EXPECT_NO_THROW(engine->set_rate(rate)) << rate;
        } else {
            EXPECT_THROW(engine->set_rate(rate), std::runtime_error) << rate;
        }
    }
}

TEST(EspeakVoice, HandsThePlayerASoundWhoseLengthFollowsTheRate) {
    test::LogCapture log;
    test::FakeAudioOutput audio;
    audio.set_finish_on_play(true);
    auto seconds_at = [&](int rate) {
        auto engine = platform::create_espeak_voice_engine();
        engine->set_rate(rate);
        engine->say(kSentence);
        const auto players = audio.players();
        auto& record = *players.back();
        std::lock_guard<std::mutex> guard(record.lock);
        // The temporary sound file is gone once the line has been said.
        const std::string path = record.calls.front().substr(5);
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
        return wav_seconds(record.loaded_data.back());
    };
    const double slow = seconds_at(120), fast = seconds_at(300);
    EXPECT_GT(slow, 2.0);
    EXPECT_LT(fast, slow * 0.6);
}

class EspeakPlayback : public testing::Test {
  protected:
    void SetUp() override {
        try {
            if (!platform::create_mpv_audio_player())
                GTEST_SKIP() << "libmpv is not installed";
        } catch (const std::exception& e) {
            GTEST_SKIP() << "libmpv cannot play here: " << e.what();
        }
        set_audio_player_factory(platform::create_mpv_audio_player);
        speech::set_voice_engine_factory(platform::create_espeak_voice_engine);
        speech::set_default_voice(std::nullopt);
        speech::set_default_rate(std::nullopt);
    }
    void TearDown() override {
        speech::stop_reading_session();
        speech::set_voice_engine_factory(nullptr);
        set_audio_player_factory(nullptr);
    }
    // Speaks the text in the open session; how long is_speaking stayed true.
    Clock::duration timed_line(const std::string& text) {
        speech::speak(text);
        EXPECT_TRUE(wait_until([] { return speech::is_speaking(); }, 3s));
        const auto start = Clock::now();
        EXPECT_TRUE(wait_until([] { return !speech::is_speaking(); }, 20s));
        return Clock::now() - start;
    }
};

TEST_F(EspeakPlayback, IsSpeakingLastsAboutAsLongAsTheLine) {
    speech::start_reading_session();
    const auto spoken = timed_line("Hello world");
    EXPECT_GT(spoken, 500ms);
    EXPECT_LT(spoken, 2500ms);
}

TEST_F(EspeakPlayback, SilenceCutsALongLineWithinATenthOfASecond) {
    speech::start_reading_session();
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "This line goes on for a long while. ";
    speech::speak(text);
    ASSERT_TRUE(wait_until([] { return speech::is_speaking(); }, 3s));
    std::this_thread::sleep_for(1s);  // well into the sound, also on a slow machine
    const auto start = Clock::now();
    speech::silence();
    ASSERT_TRUE(wait_until([] { return !speech::is_speaking(); }, 2s));
    EXPECT_LT(Clock::now() - start, 100ms);
}

TEST_F(EspeakPlayback, AFasterRateSpeaksTheSentenceInClearlyLessTime) {
    speech::set_default_rate(120);
    speech::start_reading_session();
    const auto slow = timed_line(kSentence);
    speech::set_default_rate(300);
    const auto fast = timed_line(kSentence);
    EXPECT_LT(fast, slow * 6 / 10);
}

}  // namespace
}  // namespace lumora
