#pragma once

namespace lumora::platform {

// Installs every platform adapter into the core's seams (office conversion,
// ...). Call once at start-up, before any document is opened or any speech
// starts, from the main thread. Never throws.
void install_adapters();

}  // namespace lumora::platform
