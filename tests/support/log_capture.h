#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace lumora::test {

// Collects the console log lines written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace lumora::test
