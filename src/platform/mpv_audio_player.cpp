#include "platform/mpv_audio_player.h"

#include <dlfcn.h>
#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/util/log.h"
#include "platform/shared_library.h"

namespace lumora::platform {
namespace {

// libmpv pulls in some 250 libraries; linked directly it would be loaded by
// every start of every program, most of which never play a sound. It is
// opened the first time a player is made.
constexpr const char* kMpvLibrary = "libmpv.so.2";

struct MpvApi {
    decltype(&mpv_create) create = nullptr;
    decltype(&mpv_initialize) initialize = nullptr;
    decltype(&mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&mpv_set_option_string) set_option_string = nullptr;
    decltype(&mpv_set_property_string) set_property_string = nullptr;
    decltype(&mpv_set_property) set_property = nullptr;
    decltype(&mpv_get_property) get_property = nullptr;
    decltype(&mpv_get_property_string) get_property_string = nullptr;
    decltype(&mpv_free) free = nullptr;
    decltype(&mpv_command) command = nullptr;
    decltype(&mpv_wait_event) wait_event = nullptr;
    decltype(&mpv_wakeup) wakeup = nullptr;
    std::string error;  // empty when every function is there
};

// Without a sound card alsa-lib prints "ALSA lib ..." lines on standard error
// while mpv probes its outputs; mpv reports output failures itself. libasound
// is already in the process as a dependency of libmpv, so this opens nothing.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_lib() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore_alsa_message);
    // The handle is kept: the silent handler must stay installed.
}

MpvApi load_mpv() {
    SharedLibrary lib(kMpvLibrary);
    MpvApi a;
    lib.bind(a.create, "mpv_create");
    lib.bind(a.initialize, "mpv_initialize");
    lib.bind(a.terminate_destroy, "mpv_terminate_destroy");
    lib.bind(a.set_option_string, "mpv_set_option_string");
    lib.bind(a.set_property_string, "mpv_set_property_string");
    lib.bind(a.set_property, "mpv_set_property");
    lib.bind(a.get_property, "mpv_get_property");
    lib.bind(a.get_property_string, "mpv_get_property_string");
    lib.bind(a.free, "mpv_free");
    lib.bind(a.command, "mpv_command");
    lib.bind(a.wait_event, "mpv_wait_event");
    lib.bind(a.wakeup, "mpv_wakeup");
    a.error = lib.error();
    if (a.error.empty())
        silence_alsa_lib();
    return a;
}

// Loaded once per process, on first use; thread-safe.
const MpvApi& mpv_library() {
    static const MpvApi api = load_mpv();
    return api;
}

using Clock = std::chrono::steady_clock;
constexpr auto kLoadTimeout = std::chrono::seconds(5);
constexpr auto kSeekTimeout = std::chrono::seconds(2);

class MpvAudioPlayer : public AudioPlayer {
  public:
    explicit MpvAudioPlayer(const MpvApi& api) : api_(api) {
        // libmpv refuses to start unless numbers are formatted the C way.
        std::setlocale(LC_NUMERIC, "C");
        mpv_ = api_.create();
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
            api_.set_option_string(mpv_, option[0], option[1]);
        if (api_.initialize(mpv_) < 0) {
            api_.terminate_destroy(mpv_);
            throw std::runtime_error("libmpv could not be initialised");
        }
    }

    ~MpvAudioPlayer() override { api_.terminate_destroy(mpv_); }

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
            api_.set_property_string(mpv_, "audio-buffer", "0.02");
            api_.set_property_string(mpv_, "ao-null-buffer", "0.02");
            api_.set_property_string(mpv_, "ao-null-outburst", "64");
            // Each file opens the output anew: skip probing the missing ones.
            api_.set_property_string(mpv_, "ao", "null");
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
        api_.wakeup(mpv_);
        if (!loaded_)
            return;
        set_flag("pause", true);
        active_ = false;
        at_start_ = false;
    }

    void set_loop(bool loop) override {
        api_.set_property_string(mpv_, "loop-file", loop ? "inf" : "no");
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
        if (api_.command(mpv_, cmd) < 0)
            return false;
        bool started = false, file_loaded = false;
        const auto deadline = Clock::now() + kLoadTimeout;
        while (Clock::now() < deadline && !load_cancelled_) {
            const mpv_event* ev = api_.wait_event(mpv_, seconds_until(deadline));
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
        while (api_.wait_event(mpv_, 0)->event_id != MPV_EVENT_NONE) {
        }
    }

    // Blocks until mpv has restarted playback at the new position, so the
    // position read right after it is the new one.
    void seek_to(double seconds) {
        std::lock_guard<std::mutex> guard(event_lock_);
        drain_events();
        const std::string target = std::to_string(seconds);
        const char* cmd[] = {"seek", target.c_str(), "absolute+exact", nullptr};
        if (api_.command(mpv_, cmd) < 0)
            return;
        const auto deadline = Clock::now() + kSeekTimeout;
        while (Clock::now() < deadline) {
            const mpv_event* ev = api_.wait_event(mpv_, seconds_until(deadline));
            if (ev->event_id == MPV_EVENT_PLAYBACK_RESTART)
                return;
            if (ev->event_id == MPV_EVENT_END_FILE)
                return;
        }
    }

    void set_flag(const char* name, bool value) {
        int flag = value ? 1 : 0;
        api_.set_property(mpv_, name, MPV_FORMAT_FLAG, &flag);
    }

    bool read_flag(const char* name) {
        int flag = 0;
        return api_.get_property(mpv_, name, MPV_FORMAT_FLAG, &flag) >= 0 && flag != 0;
    }

    std::string read_string(const char* name) {
        char* value = api_.get_property_string(mpv_, name);
        std::string text = value ? value : "";
        api_.free(value);
        return text;
    }

    double read_double(const char* name) {
        double value = 0.0;
        return api_.get_property(mpv_, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : 0.0;
    }

    const MpvApi& api_;  // outlives every player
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
    const MpvApi& api = mpv_library();
    if (!api.error.empty()) {
        log_line("Audio player not available: " + api.error);
        return nullptr;
    }
    return std::make_unique<MpvAudioPlayer>(api);
}

}  // namespace lumora::platform
