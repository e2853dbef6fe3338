// The speech and sound commands: the offline voices, the offline voice, an
// announcement through the screen reader, and a sound file.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "command.h"
#include "core/audio/audio_player.h"
#include "core/speech/speech.h"
#include "core/speech/sr_speech.h"
#include "core/store/app_manager.h"

namespace lumora::cli {
namespace {

using namespace std::chrono_literals;

// Waits while cond holds, polling often enough to catch an utterance that
// lasts a few milliseconds. false when the deadline passed first.
template <typename Cond>
bool wait_while(Cond cond, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (cond()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

const CommandRegistrar voices_command({
    "voices",
    "",
    "print the offline voices as a JSON list of {id, name}",
    [](const std::vector<std::string>&) {
        Json list = Json::array();
        for (const auto& voice : speech::get_available_voices()) {
            list.push_back(Json{{"id", voice.id}, {"name", voice.name}});
        }
        std::printf("%s\n", list.dump(2).c_str());
        return 0;
    },
});

const CommandRegistrar say_command({
    "say",
    "TEXT",
    "speak TEXT with the stored default voice and rate, then return",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("say");
        AppManager store;  // loading the settings sets the default voice and rate
        speech::start_reading_session();
        speech::speak(args[0]);
        // The utterance waits in the queue until the worker takes it; one
        // that never starts means the voice could not be made.
        const bool started = wait_while([] { return !speech::is_speaking(); }, 5s);
        if (started)
            wait_while([] { return speech::is_speaking(); }, 24h);
        speech::stop_reading_session();
        if (!started) {
            std::fprintf(stderr, "lumora-cli: the offline voice did not speak\n");
            return 1;
        }
        return 0;
    },
});

const CommandRegistrar announce_command({
    "announce",
    "TEXT",
    "announce TEXT through the screen reader (gated by speaker_enabled)",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("announce");
        set_app_manager(std::make_shared<AppManager>());
        sr_speak(args[0]);
        return 0;
    },
});

const CommandRegistrar play_command({
    "play",
    "FILE",
    "play an MP3 or WAV file to its end",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("play");
        auto player = create_audio_player();
        if (!player)
            return 1;
        if (!player->load(args[0])) {
            std::fprintf(stderr, "lumora-cli: cannot play %s\n", args[0].c_str());
            return 1;
        }
        player->play();
        wait_while([&] { return player->is_active(); }, 24h);
        return 0;
    },
});

}  // namespace
}  // namespace lumora::cli
