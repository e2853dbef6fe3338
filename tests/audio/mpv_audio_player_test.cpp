// The mpv player on sounds made by the test (sox, lame), with no sound card:
// every position is checked against the clock within 0.1 s.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/mpv_audio_player.h"
#include "support/temp_env.h"

extern char** environ;

namespace lumora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr double kTolerance = 0.1;

// Read during static initialisation, when every linked library is loaded and
// no test has made a player yet.
const bool mpv_loaded_at_start = dlopen("libmpv.so.2", RTLD_LAZY | RTLD_NOLOAD) != nullptr;

bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A quiet sine of the given length as WAV, or as MP3 through lame.
std::string make_sound(const std::filesystem::path& dir, const std::string& kind, double seconds) {
    const std::string wav = (dir / ("tone_" + std::to_string(seconds) + ".wav")).string();
    if (!run({"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth",
              std::to_string(seconds), "sine", "440", "vol", "0.2"})) {
        return "";
    }
    if (kind == "wav")
        return wav;
    const std::string mp3 = wav.substr(0, wav.size() - 4) + ".mp3";
    return run({"lame", "--quiet", "-b", "64", wav, mp3}) ? mp3 : "";
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void sleep_s(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A real mpv player, or null with the reason the test skips.
std::unique_ptr<AudioPlayer> make_player(std::string& why_not) {
    try {
        if (auto player = platform::create_mpv_audio_player())
            return player;
        why_not = "libmpv is not installed";
    } catch (const std::exception& e) {
        why_not = std::string("libmpv cannot be set up: ") + e.what();
    }
    return nullptr;
}

class MpvPlayer : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string why_not;
        player = make_player(why_not);
        if (!player)
            GTEST_SKIP() << why_not;
    }

    test::TempDir dir;
    std::unique_ptr<AudioPlayer> player;
};

TEST_P(MpvPlayer, PlayPauseResumeSeekAndTheEnd) {
    const std::string path = make_sound(dir.path(), GetParam(), 2.0);
    if (path.empty())
        GTEST_SKIP() << "sox or lame could not make the sound (packages sox, lame)";
    ASSERT_TRUE(player->load(path));
    EXPECT_NEAR(player->duration(), 2.0, kTolerance);
    EXPECT_FALSE(player->is_active());

    // Positions are compared with the time that really passed, so a busy
    // machine that oversleeps does not fail the test.
    auto started = Clock::now();
    player->play();
    sleep_s(0.5);
    EXPECT_TRUE(player->is_active());
    EXPECT_NEAR(player->position(), seconds_since(started), kTolerance);

    player->pause();
    const double paused_at = player->position();
    sleep_s(0.3);
    EXPECT_TRUE(player->is_active());
    EXPECT_TRUE(player->is_paused());
    EXPECT_NEAR(player->position(), paused_at, kTolerance);

    started = Clock::now();
    player->resume();
    sleep_s(0.3);
    EXPECT_FALSE(player->is_paused());
    EXPECT_NEAR(player->position(), paused_at + seconds_since(started), kTolerance);

    player->seek(1.2);
    EXPECT_NEAR(player->position(), 1.2, kTolerance);
    started = Clock::now();
    while (player->is_active() && Clock::now() - started < 3s)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(player->is_active());
    EXPECT_NEAR(seconds_since(started), 0.8, kTolerance);

    // After the end, and after stop, play starts from the beginning again.
    for (int round = 0; round < 2; ++round) {
        started = Clock::now();
        player->play();
        sleep_s(0.2);
        EXPECT_NEAR(player->position(), seconds_since(started), kTolerance) << round;
        player->stop();
        EXPECT_FALSE(player->is_active());
    }
}

TEST_P(MpvPlayer, ALoopedSoundKeepsPlayingUntilStopped) {
    const std::string path = make_sound(dir.path(), GetParam(), 0.4);
    if (path.empty())
        GTEST_SKIP() << "sox or lame could not make the sound (packages sox, lame)";
    ASSERT_TRUE(player->load(path));
    const double length = player->duration();
    ASSERT_GT(length, 0.3);
    player->set_loop(true);
    const auto started = Clock::now();
    player->play();
    sleep_s(1.0);  // two and a half rounds
    EXPECT_TRUE(player->is_active());
    // The distance on the loop's circle, so a reading just after a wrap counts.
    const double off = std::fmod(player->position() - seconds_since(started) + 10 * length, length);
    EXPECT_LT(std::min(off, length - off), kTolerance);
    player->stop();
    EXPECT_FALSE(player->is_active());
}

INSTANTIATE_TEST_SUITE_P(Formats, MpvPlayer, testing::Values("wav", "mp3"));

// Linked directly, libmpv and its ~250 libraries would load with every start
// of every program; it is opened by the first player instead.
TEST(MpvPlayerLibrary, OpenedByTheFirstPlayerOnly) {
    EXPECT_FALSE(mpv_loaded_at_start);
    std::string why_not;
    const std::unique_ptr<AudioPlayer> player = make_player(why_not);
    if (!player)
        GTEST_SKIP() << why_not;
    EXPECT_NE(dlopen("libmpv.so.2", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}

TEST(MpvPlayerFiles, MissingOrUndecodableFilesDoNotLoad) {
    std::string why_not;
    const std::unique_ptr<AudioPlayer> player = make_player(why_not);
    if (!player)
        GTEST_SKIP() << why_not;
    test::TempDir dir;
    const auto garbage = dir.path() / "notes.mp3";
    std::ofstream(garbage) << "this is not a sound";
    EXPECT_FALSE(player->load((dir.path() / "absent.wav").string()));
    EXPECT_FALSE(player->load(garbage.string()));
    player->play();
    EXPECT_FALSE(player->is_active());
    EXPECT_EQ(player->position(), 0.0);
}

}  // namespace
}  // namespace lumora
