#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/audio/audio_player.h"

namespace lumora::test {

// What one fake player has been asked to do. Shared by the player (owned by
// the code under test) and the test.
struct FakeAudioRecord {
    std::mutex lock;
    std::vector<std::string> calls;        // "load PATH", "play", "pause", "seek 1.5", ...
    std::vector<std::string> loaded_data;  // the bytes of each loaded file, read at load
    bool active = false;
    bool paused = false;
    bool loop = false;
    double position = 0.0;
    double duration = 0.0;
};

// Installs a factory of fake players for its lifetime (and removes any
// factory afterwards). Fake players never make a sound: a played file stays
// active until finish() unless finish_on_play is set, and load() of a file
// that does not exist fails, as the real player's does.
class FakeAudioOutput {
  public:
    FakeAudioOutput();
    ~FakeAudioOutput();
    FakeAudioOutput(const FakeAudioOutput&) = delete;
    FakeAudioOutput& operator=(const FakeAudioOutput&) = delete;

    // Every player made so far, oldest first.
    std::vector<std::shared_ptr<FakeAudioRecord>> players() const;
    // Ends the file of every active player as if it had played to its end.
    void finish_all();
    // New and existing players end a file at once when it is played.
    void set_finish_on_play(bool finish);

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace lumora::test
