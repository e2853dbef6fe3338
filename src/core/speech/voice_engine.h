#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The offline speech engine as the voice module needs it. The platform
// installs the real engine at start-up; tests install their own.
namespace lumora::speech {

struct Voice {
    std::string id;    // stored as the setting default_voice_id
    std::string name;  // shown to the user
};

// One engine instance with its own voice and rate. say() runs on one thread
// at a time; stop() may be called from any other thread at any moment.
class VoiceEngine {
  public:
    virtual ~VoiceEngine();
    // The installed voices, in the engine's order. Throws std::runtime_error.
    virtual std::vector<Voice> voices() = 0;
    // Throws std::runtime_error when the engine does not know the voice.
    virtual void set_voice(const std::string& voice_id) = 0;
    // Words per minute. Throws std::runtime_error when the rate is refused.
    virtual void set_rate(int words_per_minute) = 0;
    // Speaks the text and returns when it has been spoken, or soon after
    // stop(). Throws std::runtime_error when it cannot speak.
    virtual void say(const std::string& text) = 0;
    // Ends the utterance in progress; a stopped engine says nothing more.
    // Never throws.
    virtual void stop() = 0;
};

// Makes a new engine; throws std::runtime_error when none can be made.
using VoiceEngineFactory = std::function<std::unique_ptr<VoiceEngine>()>;

// Installs how engines are made; an empty function removes it (then no
// engine can be made). Thread-safe. Engines made before keep working.
void set_voice_engine_factory(VoiceEngineFactory factory);

}  // namespace lumora::speech
