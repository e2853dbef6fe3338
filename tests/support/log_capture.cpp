/*
 * Routes log lines into a list behind a mutex, so they may arrive from other threads while a test
 * reads. The destructor sets an empty sink, not the one in place before.
 */
#include "support/log_capture.h"

#include <algorithm>

#include "core/util/log.h"

namespace lumora::test {

LogCapture::LogCapture() {
    set_log_sink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    set_log_sink({});
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const std::string& line) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Whole lines are compared; a fragment does not match.
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace lumora::test
