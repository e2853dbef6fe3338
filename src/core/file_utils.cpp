/*
 * Finds program resources on disk and computes a file's SHA-256. The data folder is derived from
 * the running executable's path on first use and kept for the life of the process, while the
 * working directory used as fallback is asked for again on each call. The hash reads the file as a
 * stream, so memory use does not grow with its size.
 */
#include "core/file_utils.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace lumora {
namespace {

// The data folder of an installed (or staged) program: <exe dir>/../share/lumora.
fs::path installed_data_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    // /usr/bin/lumora gives /usr, then /usr/share/lumora.
    const fs::path data = exe.parent_path().parent_path() / "share" / "lumora";
    return fs::is_directory(data, ec) ? data : fs::path{};
}

}  // namespace

std::string resource_path(const std::string& relative_path) {
    static const fs::path data_dir = installed_data_dir();
    std::error_code ec;
    fs::path base = data_dir.empty() ? fs::current_path(ec) : data_dir;
    return (base / relative_path).string();
}

std::string fs_256(const std::string& file_path) {
    std::ifstream in(file_path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read file: " + file_path);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    char block[4096];
    // A short last read fails yet still delivers bytes, hence the gcount test: 5000 bytes come as
    // 4096, then 904, then 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        EVP_DigestUpdate(ctx.get(), block, static_cast<size_t>(in.gcount()));
    }
    // Reaching the end of the file also stops the loop; only bad() marks a real read error.
    if (in.bad())
        throw std::runtime_error("Cannot read file: " + file_path);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace lumora
