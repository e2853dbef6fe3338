/*
 * Keeps announcements in a list behind a mutex, so one thread may speak while another reads. The
 * scoped object sets the output to null at its end and does not bring back an earlier one.
 */
#include "support/gui/recording_screen_reader.h"

namespace lumora::test {

void RecordingScreenReader::speak(const std::string& text, bool) {
    std::lock_guard<std::mutex> lock(mutex_);
    spoken_.push_back(text);
}

std::vector<std::string> RecordingScreenReader::spoken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return spoken_;
}

std::string RecordingScreenReader::last() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // back() needs a non-empty list, so silence reads as an empty string.
    return spoken_.empty() ? std::string() : spoken_.back();
}

void RecordingScreenReader::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    spoken_.clear();
}

ScopedRecordingScreenReader::ScopedRecordingScreenReader()
    : reader_(std::make_shared<RecordingScreenReader>()) {
    set_screen_reader_output(reader_);
}

ScopedRecordingScreenReader::~ScopedRecordingScreenReader() {
    set_screen_reader_output(nullptr);
}

}  // namespace lumora::test
