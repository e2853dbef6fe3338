#pragma once
#include <memory>

#include "core/audio/audio_player.h"

namespace lumora::platform {

// A player over libmpv. Plays through the desktop's sound server and, on a
// machine without a sound card, to mpv's null output at real speed, so
// positions and the end of a file behave the same everywhere.
// libmpv is loaded on the first call; when it cannot be loaded this returns
// nullptr after one log line saying why. Throws std::runtime_error when
// libmpv is there but cannot be set up.
std::unique_ptr<AudioPlayer> create_mpv_audio_player();

}  // namespace lumora::platform
