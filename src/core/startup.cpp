/*
 * Picks the first window from the extension of the first argument, comparing text alone without
 * touching the file.
 */
#include "core/startup.h"

#include <algorithm>
#include <string_view>

namespace lumora {
namespace {

// ASCII lower-casing is enough: every extension compared is ASCII.
bool ends_with_any(const std::string& path, std::initializer_list<std::string_view> extensions) {
    std::string lower = path;
    // Shifting just A to Z by 32 leaves the bytes of non-ASCII characters as they are: "Clip.MP4"
    // becomes "clip.mp4".
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view ext) { return lower.ends_with(ext); });
}

}  // namespace

bool is_video_file(const std::string& path) {
    return ends_with_any(path, {".mp4", ".mov", ".avi", ".mkv"});
}

bool is_audio_file(const std::string& path) {
    return ends_with_any(path, {".mp3", ".flac", ".wav", ".aac", ".ogg", ".wma"});
}

StartRoute route_start(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty())
        return {StartRoute::Window::home, ""};
    const std::string& path = args.front();
    // The two extension lists share no entry, so the order of these tests does not affect the
    // result; "a.mp3.txt" matches neither and goes to the reader.
    if (is_video_file(path))
        return {StartRoute::Window::video, path};
    if (is_audio_file(path))
        return {StartRoute::Window::audio, path};
    return {StartRoute::Window::reader, path};
}

}  // namespace lumora
