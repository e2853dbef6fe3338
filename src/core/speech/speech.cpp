#include "core/speech/speech.h"

#include <mutex>

namespace lumora::speech {
namespace {
struct Defaults {
    std::mutex lock;
    std::optional<std::string> voice;
    std::optional<int> rate;
};
Defaults& defaults() {
    static Defaults d;
    return d;
}
}  // namespace

void set_default_voice(std::optional<std::string> voice_id) {
    std::lock_guard<std::mutex> guard(defaults().lock);
    defaults().voice = std::move(voice_id);
}

void set_default_rate(std::optional<int> rate) {
    std::lock_guard<std::mutex> guard(defaults().lock);
    defaults().rate = rate;
}

std::optional<std::string> default_voice() {
    std::lock_guard<std::mutex> guard(defaults().lock);
    return defaults().voice;
}

std::optional<int> default_rate() {
    std::lock_guard<std::mutex> guard(defaults().lock);
    return defaults().rate;
}

}  // namespace lumora::speech
