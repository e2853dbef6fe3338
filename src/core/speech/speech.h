#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/speech/voice_engine.h"

// The offline voice module: reads documents aloud with the machine's offline
// voices. One worker thread speaks the utterances one at a time; the store
// pushes the user's default voice and rate here whenever it loads or saves
// settings. It does not look at speaker_enabled.
//
// Calling order of a reader: start_reading_session, then any number of
// speak / is_speaking / silence, then stop_reading_session. Every function is
// thread-safe and never throws.
namespace lumora::speech {

// The installed voices in the engine's order, read from a temporary engine;
// empty on any failure.
std::vector<Voice> get_available_voices();

// nullopt (or "") means "the engine's own default voice". Applied to the
// current engine at once (a voice the engine refuses is ignored there) and
// to every engine made later.
void set_default_voice(std::optional<std::string> voice_id);
// Words per minute; nullopt (or 0) means "the engine's own rate". Applied as
// set_default_voice is.
void set_default_rate(std::optional<int> rate);

std::optional<std::string> default_voice();
std::optional<int> default_rate();

// Opens a session: a worker if there is none, and always a fresh engine with
// the defaults.
void start_reading_session();
// Closes the session: queued utterances are dropped, the one being spoken is
// cut, the worker ends once it has returned. Does not wait for it.
void stop_reading_session();
// Queues the text and returns at once; nothing happens outside a session or
// when no engine could be made.
void speak(const std::string& text);
// true while the most recently queued utterance is being spoken; false while
// it still waits in the queue and after it has ended.
bool is_speaking();
// Cuts the utterance in progress and puts a fresh engine in place; the worker
// and the session stay as they are (outside a session, speak still does
// nothing).
void silence();

}  // namespace lumora::speech
