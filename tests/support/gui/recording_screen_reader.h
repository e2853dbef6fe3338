#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/speech/sr_speech.h"

namespace lumora::test {

// Records every announcement instead of speaking it; installed as the
// screen-reader output while it lives (the previous output: none).
class RecordingScreenReader : public ScreenReaderOutput {
  public:
    void speak(const std::string& text, bool interrupt) override;
    void stop() override {}
    std::vector<std::string> spoken() const;
    std::string last() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> spoken_;
};

class ScopedRecordingScreenReader {
  public:
    ScopedRecordingScreenReader();
    ~ScopedRecordingScreenReader();
    RecordingScreenReader& operator*() { return *reader_; }
    RecordingScreenReader* operator->() { return reader_.get(); }

  private:
    std::shared_ptr<RecordingScreenReader> reader_;
};

}  // namespace lumora::test
