/*
 * Opens a library and looks up its functions, keeping the first failure as text; lookups on a
 * library that did not open give nullptr and leave that text as it is.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace lumora::platform {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : soname_ + ": cannot be opened";
    }
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found && error_.empty())
        error_ = soname_ + " has no " + name;
    return found;
}

}  // namespace lumora::platform
