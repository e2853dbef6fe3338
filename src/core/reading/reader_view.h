#pragma once

namespace lumora {

// What the line reader and the online voice manager need of the reader
// window; the window implements it, tests implement it with a recorder.
// All calls on the GUI thread.
class ReaderView {
  public:
    virtual ~ReaderView() = default;
    // Shows the document's current page; announces "Page {p}" when asked.
    virtual void update_page_content(bool speak_page_num = false) = 0;
    // The page-turn sound (subject to music_enabled).
    virtual void play_page_flip_sound() = 0;
};

}  // namespace lumora
