#pragma once
#include <memory>
#include <string>

// The announcement channel: short texts (focus changes, states, results,
// errors) spoken through the user's screen reader. Whether anything is said
// is decided on every call by the setting speaker_enabled of the registered
// store. Every function is thread-safe and never throws.
namespace lumora {

class AppManager;

// The screen-reader output layer. The platform installs the real one; GUI
// tests install a recording one.
class ScreenReaderOutput {
  public:
    virtual ~ScreenReaderOutput();
    // Says the text; interrupt cuts off what is being said first. An empty
    // text with interrupt only silences. Throws std::runtime_error on failure.
    virtual void speak(const std::string& text, bool interrupt) = 0;
    // Silences the screen reader. Throws std::runtime_error on failure.
    virtual void stop() = 0;
    // false while no screen reader can be reached; announcements then go to
    // the console. May block briefly while a connection is being made.
    virtual bool available() { return true; }
};

// Installs the output layer; nullptr means none is available, and every
// announcement the setting allows goes to the console as "[Fallback SR] "
// followed by the text.
void set_screen_reader_output(std::shared_ptr<ScreenReaderOutput> output);

// Registers the store whose settings gate speech; the last registration wins.
void set_app_manager(std::shared_ptr<AppManager> store);

// Speaks the text through the screen reader when speaker_enabled is true
// (read afresh from the store on every call; missing or null counts as
// false). Failures end as console lines, never as exceptions.
void sr_speak(const std::string& text, bool interrupt = true);

// Silences the screen reader when speaker_enabled is true and a screen
// reader is available. Blocks the caller for 0.1 seconds in that case.
void stop_speech();

}  // namespace lumora
