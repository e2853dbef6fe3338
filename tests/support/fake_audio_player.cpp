/*
 * Replaces real audio output with players that only keep records. The constructor installs a
 * factory, and each player it makes gets a FakeAudioRecord that is also put on a shared list. The
 * code under test drives the player, which logs every control call and updates a small playing
 * state, while the test reads or changes the same record. Each record has its own lock, separate
 * from the one on the list, since player and test may run on different threads.
 */
#include "support/fake_audio_player.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumora::test {

// Held through shared_ptr by the output, the factory and every player, so a player that outlives
// the FakeAudioOutput can still read it. The lock guards the list; finish_on_play is atomic and is
// read without it.
struct FakeAudioOutput::Shared {
    mutable std::mutex lock;
    std::vector<std::shared_ptr<FakeAudioRecord>> players;
    std::atomic<bool> finish_on_play{false};
};

namespace {

class FakeAudioPlayer : public AudioPlayer {
  public:
    FakeAudioPlayer(std::shared_ptr<FakeAudioRecord> record,
                    std::shared_ptr<FakeAudioOutput::Shared> shared)
        : r_(std::move(record)), shared_(std::move(shared)) {}

    bool load(const std::string& path) override {
        std::ifstream in(path, std::ios::binary);
        std::lock_guard<std::mutex> guard(r_->lock);
        // Logged and reset before the file check, so a load that fails is still recorded and still
        // ends what was playing.
        r_->calls.push_back("load " + path);
        r_->active = r_->paused = false;
        r_->position = 0.0;
        if (!in)
            return false;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        r_->loaded_data.push_back(bytes.str());
        loaded_ = true;
        return true;
    }
    void play() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        r_->calls.push_back("play");
        // A play before any successful load is logged but changes no state.
        if (!loaded_)
            return;
        // With finish_on_play set the file is over at once: the player is inactive straight after
        // play().
        r_->active = !shared_->finish_on_play;
        r_->paused = false;
        r_->position = 0.0;
    }
    void pause() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        r_->calls.push_back("pause");
        if (r_->active)
            r_->paused = true;
    }
    void resume() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        r_->calls.push_back("resume");
        if (r_->active)
            r_->paused = false;
    }
    void stop() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        r_->calls.push_back("stop");
        r_->active = r_->paused = false;
    }
    void set_loop(bool loop) override {
        std::lock_guard<std::mutex> guard(r_->lock);
        r_->calls.push_back(loop ? "loop on" : "loop off");
        r_->loop = loop;
    }
    void seek(double seconds) override {
        std::lock_guard<std::mutex> guard(r_->lock);
        std::ostringstream call;
        // Default stream formatting shapes the logged text: 1.5 gives "seek 1.5", 2.0 gives "seek
        // 2", and 1234.5678 is cut to six digits, "seek 1234.57".
        call << "seek " << seconds;
        r_->calls.push_back(call.str());
        if (loaded_)
            r_->position = seconds;
    }
    double position() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        return r_->position;
    }
    double duration() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        return r_->duration;
    }
    bool is_active() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        return r_->active;
    }
    bool is_paused() override {
        std::lock_guard<std::mutex> guard(r_->lock);
        return r_->active && r_->paused;
    }

  private:
    std::shared_ptr<FakeAudioRecord> r_;
    std::shared_ptr<FakeAudioOutput::Shared> shared_;
    bool loaded_ = false;
};

}  // namespace

FakeAudioOutput::FakeAudioOutput() : shared_(std::make_shared<Shared>()) {
    // Captures the shared state and not this, so the factory does not depend on the address of the
    // FakeAudioOutput.
    set_audio_player_factory([shared = shared_]() -> std::unique_ptr<AudioPlayer> {
        auto record = std::make_shared<FakeAudioRecord>();
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->players.push_back(record);
        }
        return std::make_unique<FakeAudioPlayer>(record, shared);
    });
}

FakeAudioOutput::~FakeAudioOutput() {
    set_audio_player_factory(nullptr);
}

std::vector<std::shared_ptr<FakeAudioRecord>> FakeAudioOutput::players() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    // The list is a copy but the records are the live ones, so changes a test makes to them reach
    // the players.
    return shared_->players;
}

void FakeAudioOutput::finish_all() {
    // Works on the copy from players(), so the list lock is already released when each record's
    // lock is taken.
    for (const auto& record : players()) {
        std::lock_guard<std::mutex> guard(record->lock);
        // Only an active player jumps to its end; one already stopped keeps its position.
        if (record->active)
            record->position = record->duration;
        record->active = record->paused = false;
    }
}

void FakeAudioOutput::set_finish_on_play(bool finish) {
    shared_->finish_on_play = finish;
}

}  // namespace lumora::test
