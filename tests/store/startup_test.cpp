/*
 * Runs route_start over a table of argument lists and checks the window it picks and the path it
 * hands on. The table fixes that the extension is matched in either case and that anything
 * unrecognised goes to the reader.
 */
#include <gtest/gtest.h>

#include "core/startup.h"

namespace lumora {
namespace {

using W = StartRoute::Window;

TEST(Startup, FirstArgumentChoosesTheFirstWindow) {
    struct Case {
        std::vector<std::string> args;
        W window;
    };
    const std::vector<Case> cases = {
        {{}, W::home},
        {{""}, W::home},
        {{"", "other.pdf"}, W::home},
        {{"Talk.MP3"}, W::audio},
        {{"/music/a.flac"}, W::audio},
        {{"x.wav"}, W::audio},
        {{"x.aac"}, W::audio},
        {{"x.OGG"}, W::audio},
        {{"x.wma"}, W::audio},
        {{"film.mkv"}, W::video},
        {{"film.MP4"}, W::video},
        {{"film.mov"}, W::video},
        {{"film.avi"}, W::video},
        {{"clip.webm"}, W::reader},
        {{"scan.png"}, W::reader},
        {{"book.pdf", "film.mkv"}, W::reader},  // a second argument is ignored
        {{"README"}, W::reader},
        {{"song.mp3.txt"}, W::reader},     // only the end of the path counts
        {{"no such file.mkv"}, W::video},  // the file need not exist
    };
    for (const auto& c : cases) {
        const StartRoute r = route_start(c.args);
        // The empty list has no args[0], so it is tested for before the label is built.
        EXPECT_EQ(r.window, c.window) << (c.args.empty() ? "(none)" : c.args[0]);
        // A home start carries no path; otherwise the argument must come through unchanged, so
        // "Talk.MP3" keeps its capitals.
        EXPECT_EQ(r.file_path, c.window == W::home ? "" : c.args[0]);
    }
}

}  // namespace
}  // namespace lumora
