#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

#include "support/temp_env.h"

namespace lumora::test {

// A private speech-dispatcher for one test: its own configuration, socket
// and log in a temporary folder, espeak-ng speaking to libao's null driver
// (no sound card needed), a log level that records every text received.
// Started by the constructor, stopped by its PID in the destructor.
class HeadlessSpeechServer {
  public:
    HeadlessSpeechServer();
    ~HeadlessSpeechServer();
    HeadlessSpeechServer(const HeadlessSpeechServer&) = delete;
    HeadlessSpeechServer& operator=(const HeadlessSpeechServer&) = delete;

    // Empty when the server runs; otherwise why it could not be started
    // (for GTEST_SKIP).
    const std::string& unavailable_reason() const { return reason_; }
    // For SPEECHD_ADDRESS.
    std::string address() const;
    std::string log() const;
    // Waits until the server has queued a message whose text is exactly
    // text. false when the limit passed first.
    bool wait_for_text(const std::string& text, std::chrono::milliseconds limit) const;

  private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string reason_;
};

}  // namespace lumora::test
