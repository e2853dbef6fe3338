#pragma once

namespace lumora::platform {

// Installs the machine's adapters behind core's interfaces (screen reader,
// offline voice, audio player, office conversion). Called once at start-up by
// each program, from the main thread, before any window or command runs.
// Never throws.
void install_adapters();

}  // namespace lumora::platform
