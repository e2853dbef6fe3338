// Checks the staged resource tree of the build (build/share/lumora): every
// file the windows load is there and usable, and resource_path finds it.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/store/json_text.h"

extern char** environ;

namespace lumora {
namespace {

namespace fs = std::filesystem;

fs::path data_dir() {
    const char* build = std::getenv("LUMORA_BUILD_DIR");
    return fs::path(build ? build : ".") / "share" / "lumora";
}

// Runs a program with an argument vector and returns its standard output, or
// nullopt when it cannot be started or exits non-zero.
std::optional<std::string> run_capture(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n = 0;
    while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (rc != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0, end = 0; start <= dirs.size(); start = end + 1) {
        end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

Json read_json(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);  // throws on bad JSON, which fails the test
}

TEST(Resources, IconsDecodeAtTheirSizesAndAreNotBlank) {
    struct Icon {
        const char* name;
        int size;
    };
    const std::vector<Icon> icons = {
        {"Lumora_logo", 64},   {"settings_white", 32}, {"search_l", 32},     {"translate", 24},
        {"rewind-button", 24}, {"forward-button", 24}, {"ridu_lumora", 24},  {"rare_deduzur", 24},
        {"jumptopage", 24},    {"gotoline", 24},       {"ocr", 24},          {"search-word", 24},
        {"extract", 24},       {"library", 24},        {"wikipedia", 24},    {"font-dec", 24},
        {"font-inc", 24},      {"open", 24},           {"save_as", 24},      {"add_bookmark", 24},
        {"add_comment", 24},   {"show_bookmark", 24},  {"show_comment", 24}, {"exit", 24},
        {"search_web_on", 24}, {"search_web_off", 24}, {"send", 24},         {"menu", 24},
        {"menuu", 24},
    };
    for (const auto& icon : icons) {
        const fs::path file = data_dir() / "icons" / (std::string(icon.name) + ".png");
        cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << file;
        EXPECT_EQ(cairo_image_surface_get_width(s), icon.size) << file;
        EXPECT_EQ(cairo_image_surface_get_height(s), icon.size) << file;
        // A drawing that failed to render leaves a fully transparent picture.
        cairo_surface_flush(s);
        const unsigned char* px = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        int opaque = 0;
        for (int y = 0; y < icon.size; ++y)
            for (int x = 0; x < icon.size; ++x)
                opaque += px[y * stride + x * 4 + 3] > 128;  // ARGB32: alpha is the high byte
        EXPECT_GT(opaque, icon.size * icon.size / 20) << file;
        cairo_surface_destroy(s);
    }
}

TEST(Resources, SoundsAreShortAndAudible) {
    if (!on_path("sox") || !on_path("soxi"))
        GTEST_SKIP() << "sox is not installed";
    for (const char* name : {"loading.mp3", "done.wav", "page_flip.wav", "typing.mp3"}) {
        const fs::path file = data_dir() / "Lumora_Sounds" / name;
        const auto header = run_capture({"soxi", "-D", file.string()});
        ASSERT_TRUE(header) << "soxi cannot read " << file;
        EXPECT_GT(std::stod(*header), 0.1) << file;
        // The header may promise more than the file holds: decode it all, as
        // mono 16-bit samples at 8 kHz, and measure what really plays.
        const auto pcm = run_capture({"sox", file.string(), "-t", "raw", "-e", "signed", "-b", "16",
                                      "-c", "1", "-r", "8000", "-"});
        ASSERT_TRUE(pcm) << "sox cannot decode " << file;
        const double seconds = static_cast<double>(pcm->size()) / (8000 * 2);
        EXPECT_GT(seconds, 0.1) << file;
        EXPECT_LT(seconds, 2.0) << file;
        int peak = 0;
        for (size_t i = 0; i + 1 < pcm->size(); i += 2) {
            const auto sample =
                static_cast<int16_t>(static_cast<uint8_t>((*pcm)[i]) | ((*pcm)[i + 1] << 8));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        EXPECT_GT(peak, 1000) << file << " is silent";
    }
}

TEST(Resources, FontsCoverTheirScripts) {
    struct Font {
        const char* name;
        std::vector<char32_t> chars;  // one sample letter per script the font must draw
    };
    const std::vector<Font> fonts = {
        {"Hind-Regular.ttf", {U'\u0915', U'A', U'z'}},
        {"arial-unicode-ms.ttf", {U'A', U'\u00e9', U'\u0416', U'\u03a9', U'\u05d0', U'\u0628'}},
        {"NotoSans-Regular.ttf", {U'A', U'\u0416', U'\u03a9'}},
        {"NotoSansDevanagari-Regular.ttf", {U'\u0915'}},
        {"NotoSansBengali-Regular.ttf", {U'\u0995'}},
        {"NotoSansTamil-Regular.ttf", {U'\u0b95'}},
        {"NotoSansTelugu-Regular.ttf", {U'\u0c15'}},
        {"NotoSansMalayalam-Regular.ttf", {U'\u0d15'}},
        {"NotoSansGujarati-Regular.ttf", {U'\u0a95'}},
        {"NotoSansKannada-Regular.ttf", {U'\u0c95'}},
    };
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const auto& font : fonts) {
        const fs::path file = data_dir() / "fonts" / font.name;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(ft, file.c_str(), 0, &face), 0) << file;
        for (char32_t c : font.chars)
            EXPECT_NE(FT_Get_Char_Index(face, c), 0u)
                << file << " lacks U+" << std::hex << static_cast<unsigned>(c);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
}

// Every list is a non-empty array of objects whose two members are non-empty
// texts; returns the values of the second member, checked to be unique.
std::vector<std::string> check_pairs(const fs::path& file, const char* first, const char* second) {
    const Json list = read_json(file);
    EXPECT_TRUE(list.is_array() && !list.empty()) << file;
    std::vector<std::string> values;
    std::set<std::string> seen;
    for (const auto& item : list) {
        const bool ok = item.is_object() && item.contains(first) && item[first].is_string() &&
                        !item[first].get<std::string>().empty() && item.contains(second) &&
                        item[second].is_string() && !item[second].get<std::string>().empty();
        EXPECT_TRUE(ok) << file << ": " << item.dump();
        if (!ok)
            continue;
        values.push_back(item[second].get<std::string>());
        EXPECT_TRUE(seen.insert(values.back()).second) << file << ": duplicate " << values.back();
    }
    return values;
}

TEST(Resources, VoiceListsHaveTheDocumentedShape) {
    const fs::path dir = data_dir() / "voices";
    for (const char* name : {"elevenlabs.json", "openai.json"})
        check_pairs(dir / name, "name", "voice_id");
    // The voice dialog groups Google voices by the first two "-" parts of
    // the identifier: a language and a country code, then the voice's name.
    for (const auto& id : check_pairs(dir / "google.json", "name", "voice_id")) {
        const auto first = id.find('-');
        const auto second = id.find('-', first + 1);
        ASSERT_NE(second, std::string::npos) << id;
        const std::string lang = id.substr(0, first),
                          country = id.substr(first + 1, second - first - 1);
        EXPECT_TRUE(lang.size() >= 2 && lang.size() <= 3 &&
                    std::all_of(lang.begin(), lang.end(), ::islower))
            << id;
        EXPECT_TRUE(country.size() == 2 && std::all_of(country.begin(), country.end(), ::isupper))
            << id;
        EXPECT_GT(id.size(), second + 1) << id;
    }
}

TEST(Resources, LanguageListsHaveTheDocumentedShapeAndTheDefaults) {
    const fs::path dir = data_dir() / "etc";
    // The translator looks languages up by name, so names must be unique
    // too, and the default languages ("Hindi", "English") must be there.
    const auto trans_names = check_pairs(dir / "trans_langs.json", "code", "name");
    for (const char* lang : {"Hindi", "English"})
        EXPECT_NE(std::find(trans_names.begin(), trans_names.end(), lang), trans_names.end())
            << lang;
    check_pairs(dir / "trans_langs.json", "name", "code");

    // The topic search preselects the first language: it must be English.
    check_pairs(dir / "wiki_langs.json", "name", "code");
    const Json wiki = read_json(dir / "wiki_langs.json");
    EXPECT_EQ(wiki.at(0).at("name"), "English");
    EXPECT_EQ(wiki.at(0).at("code"), "en");
}

TEST(Resources, ResourcePathFromTheBuildTreeFindsTheStagedFiles) {
    // This program lives in build/bin, beside build/share/lumora.
    const fs::path found = resource_path("icons/open.png");
    ASSERT_TRUE(fs::exists(found)) << found;
    EXPECT_EQ(fs::canonical(found), fs::canonical(data_dir() / "icons" / "open.png"));
}

}  // namespace
}  // namespace lumora
