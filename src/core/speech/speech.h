#pragma once
#include <optional>
#include <string>

// The offline voice module. The store pushes the user's default voice and
// rate here whenever it loads or saves settings; reading sessions use them.
namespace lumora::speech {

// nullopt means "the engine's own default voice". Thread-safe.
void set_default_voice(std::optional<std::string> voice_id);
// Words per minute; nullopt means "the engine's own rate". Thread-safe.
void set_default_rate(std::optional<int> rate);

std::optional<std::string> default_voice();
std::optional<int> default_rate();

}  // namespace lumora::speech
