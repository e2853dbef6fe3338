#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace lumora::test {

// A fresh temporary folder, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object, restoring (or
// unsetting) the old value afterwards. nullopt unsets it.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points APPDATA at a fresh temporary folder, so the store is a new one and
// never the user's.
class TempAppData {
  public:
    TempAppData() : env_("APPDATA", dir_.path().string()) {}
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path store_file() const { return dir_.path() / "Lumora" / "lumora_store.db"; }

  private:
    TempDir dir_;
    ScopedEnv env_;
};

// The folder of the real-world test documents, or nullopt when it is absent
// (a user's fresh clone has none).
std::optional<std::filesystem::path> corpus_dir();

}  // namespace lumora::test
