#pragma once
#include <string>

namespace lumora::platform {

// A shared library opened at run time (dlopen), for heavy dependencies that
// only some runs need: linked directly, each would be loaded, with all of its
// own dependencies, by every start of every program. The library stays
// loaded until the process ends. Not thread-safe; callers open it once (a
// function-local static) and share it read-only.
class SharedLibrary {
  public:
    // Opens the library by its soname; error() says why when it cannot.
    explicit SharedLibrary(const char* soname);

    // Empty while the library is open and every bind() found its symbol.
    const std::string& error() const { return error_; }

    // Sets `slot` to the named function, or nullptr (recording the first
    // missing name in error()). Declare slots as decltype(&the_function).
    template <typename Function>
    void bind(Function& slot, const char* name) {
        slot = reinterpret_cast<Function>(symbol(name));
    }

  private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace lumora::platform
