#pragma once
#include <memory>

#include "core/audio/audio_player.h"

namespace lumora::platform {

// A player over libmpv. Plays through the desktop's sound server and, on a
// machine without a sound card, to mpv's null output at real speed, so
// positions and the end of a file behave the same everywhere.
// Throws std::runtime_error when libmpv cannot be set up.
std::unique_ptr<AudioPlayer> create_mpv_audio_player();

}  // namespace lumora::platform
