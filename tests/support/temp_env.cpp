/*
 * Gives tests their own folders and environment values and undoes both on destruction. The
 * environment belongs to the whole process, so ScopedEnv objects for one name must end in reverse
 * order of creation.
 */
#include "support/temp_env.h"

#include <cstdlib>
#include <stdexcept>

namespace lumora::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()))
        old_ = old;
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::optional<std::filesystem::path> corpus_dir() {
    std::filesystem::path dir;
    // LUMORA_CORPUS_DIR wins whenever it is set: if its folder is missing the result is nullopt,
    // with no second try through LUMORA_SOURCE_DIR.
    if (const char* env = std::getenv("LUMORA_CORPUS_DIR")) {
        dir = env;
    } else if (const char* src = std::getenv("LUMORA_SOURCE_DIR")) {
        dir = std::filesystem::path(src) / ".." / "shared" / "corpus";
    } else {
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return std::nullopt;
    return std::filesystem::weakly_canonical(dir);
}

}  // namespace lumora::test
