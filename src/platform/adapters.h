#pragma once

namespace lumora::platform {

// Installs the machine's adapters behind core's interfaces. Called once at
// start-up by each program, before any window or command runs. Never throws.
void install_adapters();

}  // namespace lumora::platform
