#include "platform/espeak_voice_engine.h"

#include <espeak-ng/speak_lib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/audio/audio_player.h"
#include "platform/shared_library.h"

namespace lumora::platform {
namespace {

// The rates the voice module accepts (the settings dialog offers 50 to
// 400). espeak-ng's own range is 80 to 450, so the low end is clamped up to
// its slowest rate rather than refused.
constexpr int kMinAcceptedRate = 50;
constexpr int kMaxAcceptedRate = 400;
constexpr int kMinEspeakRate = 80;
constexpr int kMaxEspeakRate = 450;
constexpr const char* kOwnDefaultVoice = "en";
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// espeak-ng and its sound libraries (some two dozen) are opened by the first
// engine or voice list, not by every start of the programs.
struct EspeakApi {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) set_synth_callback = nullptr;
    decltype(&espeak_ListVoices) list_voices = nullptr;
    decltype(&espeak_SetVoiceByName) set_voice_by_name = nullptr;
    decltype(&espeak_SetParameter) set_parameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    std::string error;  // empty when every function is there
};

// Loaded once per process, on first use; thread-safe.
const EspeakApi& espeak() {
    static const EspeakApi api = [] {
        SharedLibrary lib("libespeak-ng.so.1");
        EspeakApi a;
        lib.bind(a.initialize, "espeak_Initialize");
        lib.bind(a.set_synth_callback, "espeak_SetSynthCallback");
        lib.bind(a.list_voices, "espeak_ListVoices");
        lib.bind(a.set_voice_by_name, "espeak_SetVoiceByName");
        lib.bind(a.set_parameter, "espeak_SetParameter");
        lib.bind(a.synth, "espeak_Synth");
        a.error = lib.error();
        return a;
    }();
    return api;
}

// espeak-ng is one process-wide synthesiser: one synthesis at a time.
std::mutex& synth_lock() {
    static auto* m = new std::mutex;
    return *m;
}

struct Synthesis {
    std::vector<int16_t>* samples;
    const std::atomic<bool>* stop;
};
// The synthesis runs in the calling thread, so its callback finds its
// target here.
thread_local Synthesis* current_synthesis = nullptr;

int collect_samples(short* wav, int count, espeak_EVENT*) {
    Synthesis* target = current_synthesis;
    if (!target || target->stop->load())
        return 1;  // 1 = abort the synthesis
    if (wav && count > 0)
        target->samples->insert(target->samples->end(), wav, wav + count);
    return 0;
}

// Sample rate of the synthesiser, 0 when espeak-ng could not start.
int espeak_sample_rate() {
    static const int rate = [] {
        if (!espeak().error.empty())
            return 0;
        std::lock_guard<std::mutex> guard(synth_lock());
        const int r = espeak().initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (r <= 0)
            return 0;
        espeak().set_synth_callback(collect_samples);
        return r;
    }();
    return rate;
}

const std::vector<speech::Voice>& installed_voices() {
    static const std::vector<speech::Voice> voices = [] {
        std::vector<speech::Voice> list;
        if (espeak_sample_rate() <= 0)
            return list;
        std::lock_guard<std::mutex> guard(synth_lock());
        const espeak_VOICE** all = espeak().list_voices(nullptr);
        for (int i = 0; all && all[i]; ++i) {
            if (!all[i]->identifier)
                continue;
            list.push_back({all[i]->identifier, all[i]->name ? all[i]->name : all[i]->identifier});
        }
        return list;
    }();
    return voices;
}

// Players of engines that have gone, kept for the next engine: opening the
// audio output is the slowest step before the first sample, and a reader
// makes a fresh engine at every silence().
class PlayerPool {
  public:
    struct Lease {
        std::unique_ptr<AudioPlayer> player;
        unsigned long generation = 0;  // of the factory that made it
    };
    Lease take() {
        const auto generation = audio_player_factory_generation();
        {
            std::lock_guard<std::mutex> guard(lock_);
            while (!idle_.empty()) {
                Lease lease = std::move(idle_.back());
                idle_.pop_back();
                if (lease.generation == generation)
                    return lease;
            }
        }
        return {create_audio_player(), generation};
    }
    // Players of a factory that has been replaced since are not kept.
    void give_back(Lease lease) {
        if (!lease.player || lease.generation != audio_player_factory_generation())
            return;
        std::lock_guard<std::mutex> guard(lock_);
        if (idle_.size() < kMaxIdle)
            idle_.push_back(std::move(lease));
    }

  private:
    static constexpr size_t kMaxIdle = 2;
    std::mutex lock_;
    std::vector<Lease> idle_;
};

// Leaked on purpose: no player is torn down while the process exits.
PlayerPool& player_pool() {
    static auto* pool = new PlayerPool;
    return *pool;
}

void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A mono 16-bit WAV file in the system's temporary folder, made exclusively.
// Returns its path; throws std::runtime_error.
std::string write_wav(const std::vector<int16_t>& samples, int rate) {
    std::string header = "RIFF";
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    put_le(header, 36 + data_bytes, 4);
    header += "WAVEfmt ";
    put_le(header, 16, 4);
    put_le(header, 1, 2);  // PCM
    put_le(header, 1, 2);  // mono
    put_le(header, rate, 4);
    put_le(header, rate * 2, 4);
    put_le(header, 2, 2);
    put_le(header, 16, 2);
    header += "data";
    put_le(header, data_bytes, 4);

    const char* tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora_voice_XXXXXX.wav";
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary sound file");
    const bool ok =
        ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
        ::write(fd, samples.data(), data_bytes) == static_cast<ssize_t>(data_bytes);
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        throw std::runtime_error("cannot write a temporary sound file");
    }
    return path;
}

class EspeakVoiceEngine : public speech::VoiceEngine {
  public:
    EspeakVoiceEngine() : sample_rate_(espeak_sample_rate()) {
        if (!espeak().error.empty())
            throw std::runtime_error(espeak().error);
        if (sample_rate_ <= 0)
            throw std::runtime_error("espeak-ng could not be initialised");
    }

    ~EspeakVoiceEngine() override {
        if (lease_.player)
            lease_.player->stop();
        player_pool().give_back(std::move(lease_));
    }

    std::vector<speech::Voice> voices() override { return installed_voices(); }

    void set_voice(const std::string& voice_id) override {
        const auto& all = installed_voices();
        const bool known = std::any_of(all.begin(), all.end(),
                                       [&](const speech::Voice& v) { return v.id == voice_id; });
        if (!known)
            throw std::runtime_error("unknown voice: " + voice_id);
        std::lock_guard<std::mutex> guard(lock_);
        voice_ = voice_id;
    }

    void set_rate(int words_per_minute) override {
        if (words_per_minute < kMinAcceptedRate || words_per_minute > kMaxAcceptedRate) {
            throw std::runtime_error("rate out of range: " + std::to_string(words_per_minute));
        }
        std::lock_guard<std::mutex> guard(lock_);
        rate_ = std::clamp(words_per_minute, kMinEspeakRate, kMaxEspeakRate);
    }

    void say(const std::string& text) override {
        if (stopped_)
            return;
        const std::vector<int16_t> samples = synthesise(text);
        if (stopped_ || samples.empty())
            return;
        const std::string path = write_wav(samples, sample_rate_);
        struct Remove {
            const std::string& p;
            ~Remove() { ::unlink(p.c_str()); }
        } remove{path};
        play_to_end(path);
    }

    void stop() override {
        stopped_ = true;
        std::lock_guard<std::mutex> guard(lock_);
        if (lease_.player)
            lease_.player->stop();
        wake_.notify_all();
    }

  private:
    std::vector<int16_t> synthesise(const std::string& text) {
        std::string voice;
        int rate;
        {
            std::lock_guard<std::mutex> guard(lock_);
            voice = voice_.empty() ? kOwnDefaultVoice : voice_;
            rate = rate_;
        }
        std::vector<int16_t> samples;
        Synthesis target{&samples, &stopped_};
        std::lock_guard<std::mutex> guard(synth_lock());
        if (espeak().set_voice_by_name(voice.c_str()) != EE_OK) {
            throw std::runtime_error("espeak-ng refused the voice " + voice);
        }
        espeak().set_parameter(espeakRATE, rate, 0);
        current_synthesis = &target;
        const espeak_ERROR err = espeak().synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                espeakCHARS_UTF8, nullptr, nullptr);
        current_synthesis = nullptr;
        if (err != EE_OK && !stopped_)
            throw std::runtime_error("espeak-ng could not synthesise");
        return samples;
    }

    void play_to_end(const std::string& path) {
        if (!lease_.player) {
            // Opening an audio output may take a while: not under lock_,
            // which stop() needs. Only this thread replaces the lease.
            auto lease = player_pool().take();
            std::lock_guard<std::mutex> guard(lock_);
            lease_ = std::move(lease);
        }
        AudioPlayer* player = lease_.player.get();
        if (!player)
            throw std::runtime_error("no audio output for the offline voice");
        if (stopped_)
            return;
        if (!player->load(path) && !stopped_)
            throw std::runtime_error("the synthesised voice could not be played");
        std::unique_lock<std::mutex> guard(lock_);
        if (stopped_)
            return;
        player->play();
        while (!stopped_ && player->is_active())
            wake_.wait_for(guard, kPollInterval);
        player->stop();
    }

    const int sample_rate_;
    std::atomic<bool> stopped_{false};
    std::mutex lock_;  // guards voice_, rate_, lease_
    std::condition_variable wake_;
    std::string voice_;
    int rate_ = espeakRATE_NORMAL;
    PlayerPool::Lease lease_;
};

}  // namespace

std::unique_ptr<speech::VoiceEngine> create_espeak_voice_engine() {
    return std::make_unique<EspeakVoiceEngine>();
}

}  // namespace lumora::platform
