/*
 * Reads whole entries of a ZIP container through libzip and turns relationship targets into entry
 * names. The constructor opens the archive once, the later calls work on that handle, and the
 * destructor releases it. Failures that libzip reports surface as FormatError, while an entry that
 * cannot be located gives an empty optional from read and false from contains. resolve_part_path
 * needs no archive: its result is a name that read can look up.
 */
#include "core/formats/zip_archive.h"

#include <zip.h>

#include <vector>

namespace lumora {

struct ZipArchive::Impl {
    zip_t* archive = nullptr;
};

ZipArchive::ZipArchive(const std::string& path) : impl_(std::make_unique<Impl>()) {
    int error = 0;
    impl_->archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!impl_->archive)
        throw FormatError("not a ZIP archive: " + path);
}

// The archive is opened read-only, so it is discarded, which closes it without writing anything
// back.
ZipArchive::~ZipArchive() {
    if (impl_->archive)
        zip_discard(impl_->archive);
}

bool ZipArchive::contains(const std::string& name) const {
    return zip_name_locate(impl_->archive, name.c_str(), 0) >= 0;
}

std::optional<std::string> ZipArchive::read(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(impl_->archive, name.c_str(), 0);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        throw FormatError("cannot stat entry " + name);
    }
    // The size field means something only when its bit in st.valid is set.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxEntrySize) {
        throw FormatError("entry too large: " + name);
    }
    zip_file_t* file = zip_fopen_index(impl_->archive, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        throw FormatError("cannot open entry " + name);
    std::string out;
    if (st.valid & ZIP_STAT_SIZE)
        out.reserve(static_cast<size_t>(st.size));
    std::vector<char> buffer(1 << 16);
    // The declared size may lie; the bytes actually inflated are bounded too.
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0) {
            zip_fclose(file);
            throw FormatError("cannot inflate entry " + name);
        }
        if (got == 0)
            break;
        // Tested before appending, so out never passes 268435456 bytes: 4096 full buffers of 65536
        // reach the limit exactly, and one more byte is refused.
        if (out.size() + static_cast<size_t>(got) > kMaxEntrySize) {
            zip_fclose(file);
            throw FormatError("entry too large: " + name);
        }
        out.append(buffer.data(), static_cast<size_t>(got));
    }
    zip_fclose(file);
    return out;
}

std::string ZipArchive::read_required(const std::string& name) const {
    auto data = read(name);
    if (!data)
        throw FormatError("missing part " + name);
    return std::move(*data);
}

// From "ppt/slides/slide1.xml", the target "../media/x.png" is joined to
// "ppt/slides/../media/x.png" and comes out as "ppt/media/x.png".
std::string resolve_part_path(const std::string& source_part, const std::string& target) {
    std::string joined;
    if (!target.empty() && target[0] == '/') {
        joined = target.substr(1);
    } else {
        const auto slash = source_part.rfind('/');
        joined = (slash == std::string::npos ? "" : source_part.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        const auto end = joined.find('/', start);
        const std::string piece =
            joined.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece == "..") {
            // A ".." at the root has nothing to remove and is ignored.
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

}  // namespace lumora
