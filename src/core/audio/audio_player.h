#pragma once
#include <functional>
#include <memory>
#include <string>

// The player of sound files (page-turn and progress sounds, page audio, the
// offline voice's samples). core knows only this interface; the platform
// installs the real one at start-up.
namespace lumora {

// One sound file at a time. Every method may be called from any thread and
// never throws. A player that has no file loaded ignores the transport calls
// and reports position 0, duration 0 and not active.
class AudioPlayer {
  public:
    virtual ~AudioPlayer();

    // Loads an MP3 or WAV file, replacing the previous one, paused at its
    // start (so play() starts the sound without a gap). Blocks until the file
    // is ready. false when the file is missing or cannot be decoded.
    virtual bool load(const std::string& path) = 0;
    // Starts the loaded file; after the end or stop(), from its start again.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Continues a paused file where it stopped; does nothing otherwise.
    virtual void resume() = 0;
    // Ends playback; the file stays loaded and play() starts it anew. A
    // load() running on another thread at that moment fails at once.
    virtual void stop() = 0;
    // true: at the end the file starts again, for ever, until stop().
    virtual void set_loop(bool loop) = 0;
    // Moves to the given second (clamped into the file); blocks until the
    // new position is in effect.
    virtual void seek(double seconds) = 0;
    // Seconds from the start of the file.
    virtual double position() = 0;
    // Length of the loaded file in seconds.
    virtual double duration() = 0;
    // true while playing or paused; false before play(), after stop() and at
    // the end of the file.
    virtual bool is_active() = 0;
    virtual bool is_paused() = 0;
};

using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

// Installs how players are made (the platform does it at start-up; tests
// install fakes). A factory that cannot make a player throws
// std::runtime_error, or logs why and returns nullptr. An empty function
// removes it. Thread-safe.
void set_audio_player_factory(AudioPlayerFactory factory);

// Changes each time a factory is installed, so a holder of idle players can
// tell whether they came from the factory now in force. Thread-safe.
unsigned long audio_player_factory_generation();

// A new player from the installed factory, or nullptr (with one log line
// saying why) when none is installed or the factory cannot make one: the
// caller then plays no sound. Thread-safe; never throws.
std::unique_ptr<AudioPlayer> create_audio_player();

}  // namespace lumora
