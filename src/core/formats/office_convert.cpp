/*
 * Converts a .ppt file through whichever converter set_ppt_converter has installed.
 * convert_ppt_to_pptx first reserves an output path by creating an empty file, then lets the
 * converter overwrite it, and removes it again if the conversion fails or throws. The converter is
 * one process-wide object, created on first use and read without a lock.
 */
#include "core/formats/office_convert.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "core/util/log.h"

namespace lumora {
namespace {

PptConverter& installed_converter() {
    static PptConverter converter;
    return converter;
}

// Claims `path` exclusively (O_EXCL) so a file that appears meanwhile is
// never overwritten; false when it exists already.
bool claim_new_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<std::string> new_temporary_pptx() {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "lumora_ppt_XXXXXX.pptx").string();
    // mkstemps fills in the XXXXXX in place and must be told how many characters follow it: 5 for
    // ".pptx".
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return pattern;
}

}  // namespace

void set_ppt_converter(PptConverter converter) {
    installed_converter() = std::move(converter);
}

PptConversion convert_ppt_to_pptx(const std::string& ppt_path) {
    static const std::string kFailure =
        "Error converting PPT to PPTX. Please Check your internet connection.";
    const PptConverter& convert = installed_converter();
    if (!convert)
        throw OfficeSuiteMissing("no office suite is available to convert presentations");

    std::optional<std::string> target = ppt_path + "x";
    // The claim can also fail because the folder is not writable; the temporary folder takes over
    // in that case too.
    if (!claim_new_file(*target))
        target = new_temporary_pptx();
    if (!target)
        return {std::nullopt, kFailure};

    // Only the placeholder claimed above is ever removed.
    auto drop_placeholder = [&] {
        std::error_code ec;
        std::filesystem::remove(*target, ec);
    };
    std::optional<std::string> failure;
    try {
        failure = convert(ppt_path, *target);
    } catch (...) {
        // An empty a.pptx left behind would make the next attempt find the name taken and divert
        // to the temporary folder.
        drop_placeholder();
        throw;
    }
    if (failure) {
        log_line("PPT conversion failed: " + *failure);
        drop_placeholder();
        return {std::nullopt, kFailure};
    }
    return {*target, {}};
}

}  // namespace lumora
