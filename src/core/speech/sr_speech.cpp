/*
 * Passes announcements to an installed screen-reader layer, gated by a setting of the registered
 * store. Both references live in one process-wide Channel; sr_speak and stop_speech copy them out
 * under its lock and call through the copies with the lock released. The store is asked first,
 * then the output's availability, and an announcement that cannot be spoken ends in the log.
 */
#include "core/speech/sr_speech.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "core/store/app_manager.h"
#include "core/util/log.h"

namespace lumora {

ScreenReaderOutput::~ScreenReaderOutput() = default;

namespace {

struct Channel {
    std::mutex lock;  // guards the two references, not the calls through them
    std::shared_ptr<ScreenReaderOutput> speaker;
    std::shared_ptr<AppManager> app_manager;
};

// Leaked on purpose: workers may announce while the process exits.
Channel& channel() {
    static auto* c = new Channel;
    return *c;
}

// Returning a shared_ptr copy keeps the store alive for the caller even if another thread
// registers a different one meanwhile.
std::shared_ptr<AppManager> registered_store() {
    std::lock_guard<std::mutex> guard(channel().lock);
    return channel().app_manager;
}

std::shared_ptr<ScreenReaderOutput> speaker() {
    std::lock_guard<std::mutex> guard(channel().lock);
    return channel().speaker;
}

bool speaker_enabled(AppManager& store) {
    const Json settings = store.get_settings();
    const auto it = settings.find("speaker_enabled");
    // A stored 1 or "true" is not a JSON boolean and therefore counts as off here.
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

void fallback(const std::string& text) {
    log_line("[Fallback SR] " + text);
}

}  // namespace

void set_screen_reader_output(std::shared_ptr<ScreenReaderOutput> output) {
    std::lock_guard<std::mutex> guard(channel().lock);
    channel().speaker = std::move(output);
}

void set_app_manager(std::shared_ptr<AppManager> store) {
    std::lock_guard<std::mutex> guard(channel().lock);
    channel().app_manager = std::move(store);
}

void sr_speak(const std::string& text, bool interrupt) {
    const auto store = registered_store();
    if (!store) {
        log_line("Warning: app_manager not set, speaker disabled by default.");
        return;
    }
    if (!speaker_enabled(*store))
        return;
    const auto output = speaker();
    if (!output || !output->available()) {
        fallback(text);
        return;
    }
    try {
        output->speak(text, interrupt);
    } catch (const std::exception& e) {
        log_line(std::string("Speech failed: ") + e.what());
        fallback(text);
    }
}

void stop_speech() {
    const auto store = registered_store();
    if (!store || !speaker_enabled(*store))
        return;
    const auto output = speaker();
    if (!output || !output->available())
        return;
    try {
        output->stop();
        // No lock is held during the pause, so other threads can still announce; the empty
        // interrupting text afterwards cuts off what they started.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        output->speak("", true);
    } catch (const std::exception& e) {
        log_line(std::string("Stop speech failed: ") + e.what());
    }
}

}  // namespace lumora
