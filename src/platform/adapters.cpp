#include "platform/adapters.h"

#include "platform/office_convert_libreoffice.h"

namespace lumora::platform {

void install_adapters() {
    install_libreoffice_converter();
}

}  // namespace lumora::platform
