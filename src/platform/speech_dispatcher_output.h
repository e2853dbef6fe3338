#pragma once
#include <chrono>
#include <memory>

#include "core/speech/sr_speech.h"

namespace lumora::platform {

struct SpeechDispatcherOptions {
    // Lets libspeechd start the desktop's speech server when none runs.
    bool autospawn = true;
    // A server that has not answered by then counts as absent: spd_open2
    // has no time-out of its own and blocks for ever on a hung server.
    std::chrono::milliseconds connect_timeout{500};
    // After a failed connection the next attempt waits this long, so an
    // absent server costs nothing on each announcement.
    std::chrono::milliseconds retry_interval{60000};
};

// Announcements through speech-dispatcher (the server at SPEECHD_ADDRESS, or
// the user's default one). The connection is made on a worker thread at the
// first available() call, which waits for it at most connect_timeout; a
// connection that arrives later is used from then on. speak() with interrupt cancels this client's
// speech first. Thread-safe.
std::shared_ptr<ScreenReaderOutput> create_speech_dispatcher_output(
    SpeechDispatcherOptions options = {});

}  // namespace lumora::platform
