#include "platform/mpv_audio_player.h"

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

namespace lumora::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLoadTimeout = std::chrono::seconds(5);
constexpr auto kSeekTimeout = std::chrono::seconds(2);

class MpvAudioPlayer : public AudioPlayer {
  public:
    MpvAudioPlayer() {
        // libmpv refuses to start unless numbers are formatted the C way.
        std::setlocale(LC_NUMERIC, "C");
        mpv_ = mpv_create();
        if (!mpv_)
            throw std::runtime_error("libmpv could not be created");
        // No configuration of the user's mpv, no video, no key bindings; keep
        // the file open at its end so "ended" is a state we can read, and fall
        // back to the null output when the machine has no sound card.
        const char* options[][2] = {
            {"config", "no"},
            {"terminal", "no"},
            {"vid", "no"},
            {"audio-display", "no"},
            {"input-default-bindings", "no"},
            {"load-scripts", "no"},
            {"ytdl", "no"},
            {"idle", "yes"},
            {"keep-open", "yes"},
            {"hr-seek", "yes"},
            {"pause", "yes"},
            {"audio-fallback-to-null", "yes"},
        };
        for (const auto& option : options)
            mpv_set_option_string(mpv_, option[0], option[1]);
        if (mpv_initialize(mpv_) < 0) {
            mpv_terminate_destroy(mpv_);
            throw std::runtime_error("libmpv could not be initialised");
        }
    }

    ~MpvAudioPlayer() override { mpv_terminate_destroy(mpv_); }

    bool load(const std::string& path) override {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return false;
        std::lock_guard<std::mutex> guard(event_lock_);
        loaded_ = false;
        active_ = false;
        load_cancelled_ = false;
        set_flag("pause", true);
        if (!open_file(path))
            return false;
        // mpv's null output counts audio as played as soon as it is buffered,
        // so with the default buffers a file "ends" 0.4 s early there. Small
        // buffers put the end within 0.05 s and positions within 0.02 s. The
        // output is chosen while the first file opens, so that file is opened
        // once more. Real outputs keep mpv's defaults.
        if (!null_output_tuned_ && read_string("current-ao") == "null") {
            null_output_tuned_ = true;
            mpv_set_property_string(mpv_, "audio-buffer", "0.02");
            mpv_set_property_string(mpv_, "ao-null-buffer", "0.02");
            mpv_set_property_string(mpv_, "ao-null-outburst", "64");
            // Each file opens the output anew: skip probing the missing ones.
            mpv_set_property_string(mpv_, "ao", "null");
            if (!open_file(path))
                return false;
        }
        duration_ = read_double("duration");
        loaded_ = true;
        at_start_ = true;
        return true;
    }

    void play() override {
        if (!loaded_)
            return;
        if (!at_start_)
            seek_to(0.0);
        at_start_ = false;
        active_ = true;
        set_flag("pause", false);
    }

    void pause() override {
        if (is_active())
            set_flag("pause", true);
    }

    void resume() override {
        if (is_active())
            set_flag("pause", false);
    }

    void stop() override {
        // A load in progress on another thread gives up at once: a voice
        // that is cut must not wait for its sound to open.
        load_cancelled_ = true;
        mpv_wakeup(mpv_);
        if (!loaded_)
            return;
        set_flag("pause", true);
        active_ = false;
        at_start_ = false;
    }

    void set_loop(bool loop) override {
        mpv_set_property_string(mpv_, "loop-file", loop ? "inf" : "no");
    }

    void seek(double seconds) override {
        if (!loaded_)
            return;
        seek_to(std::clamp(seconds, 0.0, duration_.load()));
        at_start_ = false;
    }

    double position() override { return loaded_ ? std::max(0.0, read_double("time-pos")) : 0.0; }

    double duration() override { return loaded_ ? duration_.load() : 0.0; }

    bool is_active() override {
        // A looping sound queues an event at every round; callers poll this,
        // so it keeps the queue short when nobody else is reading it.
        if (event_lock_.try_lock()) {
            drain_events();
            event_lock_.unlock();
        }
        if (!active_)
            return false;
        if (read_flag("eof-reached"))
            active_ = false;
        return active_;
    }

    bool is_paused() override { return is_active() && read_flag("pause"); }

  private:
    static double seconds_until(Clock::time_point deadline) {
        const auto left = std::chrono::duration<double>(deadline - Clock::now()).count();
        return std::max(0.0, left);
    }

    // Opens the file paused at its start and waits until it is ready. The
    // replaced file ends first; after our START_FILE an END_FILE means this
    // file failed to open. event_lock_ held.
    bool open_file(const std::string& path) {
        drain_events();
        const char* cmd[] = {"loadfile", path.c_str(), "replace", nullptr};
        if (mpv_command(mpv_, cmd) < 0)
            return false;
        bool started = false, file_loaded = false;
        const auto deadline = Clock::now() + kLoadTimeout;
        while (Clock::now() < deadline && !load_cancelled_) {
            const mpv_event* ev = mpv_wait_event(mpv_, seconds_until(deadline));
            if (ev->event_id == MPV_EVENT_START_FILE)
                started = true;
            if (ev->event_id == MPV_EVENT_END_FILE && started)
                return false;
            if (ev->event_id == MPV_EVENT_FILE_LOADED)
                file_loaded = true;
            if (ev->event_id == MPV_EVENT_PLAYBACK_RESTART && file_loaded)
                return true;
        }
        return false;
    }

    void drain_events() {
        while (mpv_wait_event(mpv_, 0)->event_id != MPV_EVENT_NONE) {
        }
    }

    // Blocks until mpv has restarted playback at the new position, so the
    // position read right after it is the new one.
    void seek_to(double seconds) {
        std::lock_guard<std::mutex> guard(event_lock_);
        drain_events();
        const std::string target = std::to_string(seconds);
        const char* cmd[] = {"seek", target.c_str(), "absolute+exact", nullptr};
        if (mpv_command(mpv_, cmd) < 0)
            return;
        const auto deadline = Clock::now() + kSeekTimeout;
        while (Clock::now() < deadline) {
            const mpv_event* ev = mpv_wait_event(mpv_, seconds_until(deadline));
            if (ev->event_id == MPV_EVENT_PLAYBACK_RESTART)
                return;
            if (ev->event_id == MPV_EVENT_END_FILE)
                return;
        }
    }

    void set_flag(const char* name, bool value) {
        int flag = value ? 1 : 0;
        mpv_set_property(mpv_, name, MPV_FORMAT_FLAG, &flag);
    }

    bool read_flag(const char* name) {
        int flag = 0;
        return mpv_get_property(mpv_, name, MPV_FORMAT_FLAG, &flag) >= 0 && flag != 0;
    }

    std::string read_string(const char* name) {
        char* value = mpv_get_property_string(mpv_, name);
        std::string text = value ? value : "";
        mpv_free(value);
        return text;
    }

    double read_double(const char* name) {
        double value = 0.0;
        return mpv_get_property(mpv_, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : 0.0;
    }

    mpv_handle* mpv_ = nullptr;
    std::mutex event_lock_;  // mpv's event queue has one reader at a time
    std::atomic<bool> loaded_{false};
    std::atomic<bool> active_{false};
    std::atomic<bool> at_start_{false};
    std::atomic<bool> load_cancelled_{false};
    bool null_output_tuned_ = false;  // guarded by event_lock_
    std::atomic<double> duration_{0.0};
};

}  // namespace

std::unique_ptr<AudioPlayer> create_mpv_audio_player() {
    return std::make_unique<MpvAudioPlayer>();
}

}  // namespace lumora::platform
