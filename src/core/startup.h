#pragma once
#include <string>
#include <vector>

namespace lumora {

// True when the lower-cased path ends with a video extension (.mp4 .mov .avi .mkv).
bool is_video_file(const std::string& path);
// True when the lower-cased path ends with an audio extension
// (.mp3 .flac .wav .aac .ogg .wma).
bool is_audio_file(const std::string& path);

// Which window the user meets first.
struct StartRoute {
    enum class Window { home, reader, video, audio };
    Window window;
    std::string file_path;  // empty for home
};

// Looks only at the first argument (args excludes the program name): empty or
// absent opens the launcher, a video or audio path its tool, anything else
// the reader.
StartRoute route_start(const std::vector<std::string>& args);

}  // namespace lumora
