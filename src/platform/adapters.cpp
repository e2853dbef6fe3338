/*
 * Connects core's interfaces to the Linux implementations. The screen reader output is created at
 * once, whereas the voice engine and audio player are registered as factories that core calls when
 * it needs one.
 */
#include "platform/adapters.h"

#include "core/audio/audio_player.h"
#include "core/speech/sr_speech.h"
#include "core/speech/voice_engine.h"
#include "platform/espeak_voice_engine.h"
#include "platform/mpv_audio_player.h"
#include "platform/office_convert_libreoffice.h"
#include "platform/speech_dispatcher_output.h"

namespace lumora::platform {

void install_adapters() {
    set_screen_reader_output(create_speech_dispatcher_output());
    speech::set_voice_engine_factory(create_espeak_voice_engine);
    set_audio_player_factory(create_mpv_audio_player);
    install_libreoffice_converter();
}

}  // namespace lumora::platform
