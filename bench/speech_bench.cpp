// Speech latencies. Targets: the settings read of sr_speak <= 0.5 ms; from
// sr_speak to the text at the speech server <= 20 ms; from speak to the first
// sample of the offline voice (the moment the player starts) <= 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "core/audio/audio_player.h"
#include "core/speech/speech.h"
#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"
#include "core/util/log.h"
#include "platform/espeak_voice_engine.h"
#include "platform/mpv_audio_player.h"
#include "platform/speech_dispatcher_output.h"
#ifdef LUMORA_HAVE_TEST_SUPPORT
#include "support/speech_server.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// A store on a fresh temporary APPDATA with speaker_enabled on.
std::shared_ptr<lumora::AppManager> bench_store() {
    static std::string dir = [] {
        char pattern[] = "/tmp/lumora_bench_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    setenv("APPDATA", dir.c_str(), 1);
    lumora::set_log_sink([](const std::string&) {});
    auto store = std::make_shared<lumora::AppManager>();
    store->execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                   {"speaker_enabled", "true"});
    return store;
}

class NullOutput : public lumora::ScreenReaderOutput {
  public:
    void speak(const std::string& text, bool) override { benchmark::DoNotOptimize(text.data()); }
    void stop() override {}
};

// sr_speak with an output that does nothing: the cost is the settings read.
void BM_SrSpeakSettingsRead(benchmark::State& state) {
    lumora::set_app_manager(bench_store());
    lumora::set_screen_reader_output(std::make_shared<NullOutput>());
    for (auto _ : state)
        lumora::sr_speak("Page 12 of 240");
    lumora::set_screen_reader_output(nullptr);
    lumora::set_app_manager(nullptr);
}
BENCHMARK(BM_SrSpeakSettingsRead)->Unit(benchmark::kMicrosecond);

#ifdef LUMORA_HAVE_TEST_SUPPORT
// Seconds of the day (local time) at which the server logged the line that
// holds `needle`, from its "[Sun Dec 20 20:44:20 2026 : 865785]" prefix.
double logged_at(const std::string& log, const std::string& needle) {
    const auto at = log.find(needle);
    if (at == std::string::npos)
        return -1;
    const auto start = log.rfind('[', at);
    int h, m, s;
    long usec;
    char day[4], month[4];
    int mday, year;
    if (std::sscanf(log.c_str() + start, "[%3s %3s %d %d:%d:%d %d : %ld]", day, month, &mday, &h,
                    &m, &s, &year, &usec) != 8) {
        return -1;
    }
    return h * 3600 + m * 60 + s + usec / 1e6;
}

double seconds_of_day_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const double frac =
        std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + frac;
}

// From sr_speak to the moment the speech server queues the text.
void BM_AnnouncementLatency(benchmark::State& state) {
    lumora::test::HeadlessSpeechServer server;
    if (!server.unavailable_reason().empty()) {
        state.SkipWithError(server.unavailable_reason().c_str());
        return;
    }
    setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
    lumora::set_app_manager(bench_store());
    lumora::set_screen_reader_output(
        lumora::platform::create_speech_dispatcher_output({.autospawn = false}));
    lumora::sr_speak("warm up");  // makes the connection
    server.wait_for_text("warm up", std::chrono::seconds(3));
    int n = 0;
    for (auto _ : state) {
        const std::string text = "Announcement " + std::to_string(++n);
        const double sent = seconds_of_day_now();
        lumora::sr_speak(text);
        server.wait_for_text(text, std::chrono::seconds(3));
        const double arrived = logged_at(server.log(), "Queueing message |" + text + "|");
        state.SetIterationTime(std::max(0.0, arrived - sent));
    }
    lumora::set_screen_reader_output(nullptr);
    lumora::set_app_manager(nullptr);
}
BENCHMARK(BM_AnnouncementLatency)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
#endif

// Notes when the wrapped player is told to play: mpv's output starts then.
std::atomic<Clock::rep> play_started{0};
class TimedPlayer : public lumora::AudioPlayer {
  public:
    explicit TimedPlayer(std::unique_ptr<lumora::AudioPlayer> inner) : inner_(std::move(inner)) {}
    bool load(const std::string& path) override { return inner_->load(path); }
    void play() override {
        inner_->play();
        play_started = Clock::now().time_since_epoch().count();
    }
    void pause() override { inner_->pause(); }
    void resume() override { inner_->resume(); }
    void stop() override { inner_->stop(); }
    void set_loop(bool loop) override { inner_->set_loop(loop); }
    void seek(double s) override { inner_->seek(s); }
    double position() override { return inner_->position(); }
    double duration() override { return inner_->duration(); }
    bool is_active() override { return inner_->is_active(); }
    bool is_paused() override { return inner_->is_paused(); }

  private:
    std::unique_ptr<lumora::AudioPlayer> inner_;
};

// From speak to the first sample of the line, with silence between lines as
// the line reader does (each silence makes a fresh engine).
void BM_VoiceFirstSample(benchmark::State& state) {
    lumora::set_log_sink([](const std::string&) {});
    lumora::set_audio_player_factory([]() -> std::unique_ptr<lumora::AudioPlayer> {
        auto inner = lumora::platform::create_mpv_audio_player();
        if (!inner)
            return nullptr;
        return std::make_unique<TimedPlayer>(std::move(inner));
    });
    lumora::speech::set_voice_engine_factory(lumora::platform::create_espeak_voice_engine);
    lumora::speech::start_reading_session();
    int n = 0;
    for (auto _ : state) {
        play_started = 0;
        const auto start = Clock::now();
        lumora::speech::speak("This is line " + std::to_string(++n) + " of the document.");
        while (play_started == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto first = Clock::time_point(Clock::duration(play_started.load()));
        state.SetIterationTime(std::chrono::duration<double>(first - start).count());
        lumora::speech::silence();
        while (lumora::speech::is_speaking())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lumora::speech::stop_reading_session();
    lumora::speech::set_voice_engine_factory(nullptr);
    lumora::set_audio_player_factory(nullptr);
}
BENCHMARK(BM_VoiceFirstSample)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
