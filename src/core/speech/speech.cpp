#include "core/speech/speech.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "core/util/log.h"
#include "core/util/single_worker_executor.h"

namespace lumora::speech {

VoiceEngine::~VoiceEngine() = default;

namespace {

struct VoiceState {
    std::mutex factory_lock;
    VoiceEngineFactory factory;

    // Guards everything below except current_speech_future, which
    // is_speaking reads without it.
    std::mutex engine_lock;
    std::shared_ptr<VoiceEngine> engine;
    std::shared_ptr<SingleWorkerExecutor> executor;
    std::atomic<std::shared_ptr<TaskHandle>> current_speech_future;
    std::optional<std::string> default_voice_id;
    std::optional<int> default_rate;
};

// Leaked on purpose: the detached worker may still run at exit.
VoiceState& state() {
    static auto* s = new VoiceState;
    return *s;
}

std::unique_ptr<VoiceEngine> make_engine() {
    VoiceEngineFactory factory;
    {
        std::lock_guard<std::mutex> guard(state().factory_lock);
        factory = state().factory;
    }
    if (!factory)
        throw std::runtime_error("no offline speech engine installed");
    auto engine = factory();
    if (!engine)
        throw std::runtime_error("the offline speech engine could not be made");
    return engine;
}

void apply_voice(VoiceEngine& engine, const std::optional<std::string>& voice) {
    if (voice && !voice->empty())
        engine.set_voice(*voice);
}

void apply_rate(VoiceEngine& engine, std::optional<int> rate) {
    if (rate && *rate != 0)
        engine.set_rate(*rate);
}

// Called with engine_lock held. A stored voice or rate that this engine
// refuses (a voice id saved on another machine) is skipped rather than
// leaving the reader without any voice.
void initialise_engine(VoiceState& s) {
    s.engine.reset();
    std::shared_ptr<VoiceEngine> engine;
    try {
        engine = make_engine();
    } catch (const std::exception& e) {
        log_line(std::string("Offline voice not available: ") + e.what());
        return;
    }
    try {
        apply_voice(*engine, s.default_voice_id);
    } catch (const std::exception& e) {
        log_line(std::string("Default voice not used: ") + e.what());
    }
    try {
        apply_rate(*engine, s.default_rate);
    } catch (const std::exception& e) {
        log_line(std::string("Default rate not used: ") + e.what());
    }
    s.engine = std::move(engine);
}

}  // namespace

void set_voice_engine_factory(VoiceEngineFactory factory) {
    std::lock_guard<std::mutex> guard(state().factory_lock);
    state().factory = std::move(factory);
}

std::vector<Voice> get_available_voices() {
    try {
        auto engine = make_engine();
        auto voices = engine->voices();
        engine->stop();
        return voices;
    } catch (const std::exception& e) {
        log_line(std::string("Could not list the offline voices: ") + e.what());
        return {};
    }
}

void set_default_voice(std::optional<std::string> voice_id) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.engine_lock);
    s.default_voice_id = std::move(voice_id);
    if (!s.engine)
        return;
    try {
        apply_voice(*s.engine, s.default_voice_id);
    } catch (const std::exception&) {
        // Refused by this engine: it stays the default for later engines.
    }
}

void set_default_rate(std::optional<int> rate) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.engine_lock);
    s.default_rate = rate;
    if (!s.engine)
        return;
    try {
        apply_rate(*s.engine, s.default_rate);
    } catch (const std::exception&) {
        // Refused by this engine: it stays the default for later engines.
    }
}

std::optional<std::string> default_voice() {
    std::lock_guard<std::mutex> guard(state().engine_lock);
    return state().default_voice_id;
}

std::optional<int> default_rate() {
    std::lock_guard<std::mutex> guard(state().engine_lock);
    return state().default_rate;
}

void start_reading_session() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.engine_lock);
    if (!s.executor || s.executor->is_shut_down()) {
        s.executor = std::make_shared<SingleWorkerExecutor>();
    }
    initialise_engine(s);
}

void stop_reading_session() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.engine_lock);
    if (s.executor) {
        s.executor->shutdown_now();
        s.executor.reset();
    }
    if (s.engine) {
        s.engine->stop();
        s.engine.reset();
    }
    s.current_speech_future.store(nullptr);
}

void speak(const std::string& text) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.engine_lock);
    if (!s.engine || !s.executor || s.executor->is_shut_down())
        return;
    auto handle = s.executor->submit([engine = s.engine, text] {
        try {
            engine->say(text);
        } catch (const std::exception&) {
            // The engine was stopped or replaced under the utterance, or it
            // could not speak: the reader moves on either way.
        }
    });
    s.current_speech_future.store(std::move(handle));
}

bool is_speaking() {
    auto future = state().current_speech_future.load();
    return future && future->running();
}

void silence() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.engine_lock);
    if (s.engine)
        s.engine->stop();
    initialise_engine(s);
}

}  // namespace lumora::speech
