#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora {

// Thrown for every failure of the archive readers below; the format readers
// turn it into their error page.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A read-only view of a ZIP container (DOCX, PPTX, XLSX, EPUB). Not shared
// between threads.
class ZipArchive {
  public:
    // Entries whose declared or actual uncompressed size exceeds this are
    // refused, so a crafted archive cannot exhaust memory.
    static constexpr std::uint64_t kMaxEntrySize = 256ull * 1024 * 1024;

    // Throws FormatError when the file is not a readable ZIP archive.
    explicit ZipArchive(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const std::string& name) const;
    // The entry's bytes; nullopt when there is no such entry. Throws
    // FormatError when the entry is too large or cannot be inflated.
    std::optional<std::string> read(const std::string& name) const;
    // Like read, but a missing entry is a FormatError too.
    std::string read_required(const std::string& name) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Resolves a relationship target against the folder of the part that holds
// the relationship ("ppt/slides/../media/x" style paths, leading "/" = root).
std::string resolve_part_path(const std::string& source_part, const std::string& target);

}  // namespace lumora
