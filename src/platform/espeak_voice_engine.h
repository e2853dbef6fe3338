#pragma once
#include <memory>

#include "core/speech/voice_engine.h"

namespace lumora::platform {

// An offline voice over espeak-ng. espeak-ng synthesises the whole text into
// samples (far faster than real time), which an audio player from
// create_audio_player() plays; stop() halts the synthesis through its
// callback and stops the player, because espeak_Cancel does not stop a
// synthesis in progress. Throws std::runtime_error when espeak-ng cannot be
// initialised.
std::unique_ptr<speech::VoiceEngine> create_espeak_voice_engine();

}  // namespace lumora::platform
