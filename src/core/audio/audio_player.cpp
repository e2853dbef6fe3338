/*
 * Keeps the one installed player factory behind a mutex and makes players from it on request.
 * Installing a factory, even an empty one, raises the generation under the same lock. A missing or
 * throwing factory ends in a log line and nullptr.
 */
#include "core/audio/audio_player.h"

#include <exception>
#include <mutex>

#include "core/util/log.h"

namespace lumora {
namespace {
struct FactorySlot {
    std::mutex lock;
    AudioPlayerFactory factory;
    unsigned long generation = 0;
};
// Leaked on purpose: detached workers may still make players at exit.
FactorySlot& slot() {
    static auto* s = new FactorySlot;
    return *s;
}
}  // namespace

AudioPlayer::~AudioPlayer() = default;

void set_audio_player_factory(AudioPlayerFactory factory) {
    std::lock_guard<std::mutex> guard(slot().lock);
    slot().factory = std::move(factory);
    ++slot().generation;
}

unsigned long audio_player_factory_generation() {
    std::lock_guard<std::mutex> guard(slot().lock);
    return slot().generation;
}

std::unique_ptr<AudioPlayer> create_audio_player() {
    AudioPlayerFactory factory;
    {
        std::lock_guard<std::mutex> guard(slot().lock);
        // Copied so the factory runs without the lock: a slow one holds up no other caller, and
        // one that calls back into these functions cannot deadlock on the mutex.
        factory = slot().factory;
    }
    if (!factory) {
        log_line("Audio player not available: no audio output installed");
        return nullptr;
    }
    try {
        // A factory that returns nullptr has logged why.
        return factory();
    } catch (const std::exception& e) {
        log_line(std::string("Audio player not available: ") + e.what());
        return nullptr;
    }
}

}  // namespace lumora
