// lumora-cli's speech commands as a user runs them, headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/speech_server.h"
#include "support/temp_env.h"

extern char** environ;

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;

struct CliRun {
    // Stays or becomes -1 when the program could not be started or was ended by a signal, so a
    // check for 0 fails in both cases.
    int status = -1;
    std::string out;
    double seconds = 0;
};

// Runs lumora-cli with the arguments in the current environment; its
// standard output is kept, its log lines are dropped.
CliRun lumora_cli(const std::filesystem::path& scratch, std::vector<std::string> args) {
    CliRun run;
    const char* build = std::getenv("LUMORA_BUILD_DIR");
    if (!build)
        return run;
    args.insert(args.begin(), std::string(build) + "/bin/lumora-cli");
    std::vector<char*> argv;
    // The pointers are taken after the insert above, which may move the strings, and args must
    // stay unchanged until the spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (scratch / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to a file rather than a pipe, so the child cannot block on a full pipe while
    // waitpid waits for it to exit.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

// CTest says where the build is; run by hand, the tests skip.
#define REQUIRE_BUILD_DIR()               \
    if (!std::getenv("LUMORA_BUILD_DIR")) \
    GTEST_SKIP() << "LUMORA_BUILD_DIR is not set (run the tests with ctest)"

TEST(LumoraCliSpeech, AnnounceReachesTheRunningSpeechServer) {
    REQUIRE_BUILD_DIR();
    test::HeadlessSpeechServer server;
    if (!server.unavailable_reason().empty())
        GTEST_SKIP() << server.unavailable_reason();
    test::TempAppData appdata;
    // The child gets this process's environment, so the address must be set before lumora_cli is
    // called for the program to reach the test server.
    test::ScopedEnv address("SPEECHD_ADDRESS", server.address());
    const CliRun run = lumora_cli(appdata.path(), {"announce", "Hello from the command line"});
    EXPECT_EQ(run.status, 0);
    // Exit status 0 alone would not show that the text arrived, so the server is asked as well,
    // for up to three seconds.
    EXPECT_TRUE(server.wait_for_text("Hello from the command line", std::chrono::seconds(3)));
}

TEST(LumoraCliSpeech, SayReturnsOnceTheLineHasBeenSpokenAndVoicesListsIds) {
    REQUIRE_BUILD_DIR();
    test::TempAppData appdata;
    const CliRun say = lumora_cli(appdata.path(), {"say", "Hello"});
    EXPECT_EQ(say.status, 0);
    // The lower bound fails if the program returns without waiting for the speech to end; the
    // upper one leaves room for a slow start but catches a long stall.
    EXPECT_GT(say.seconds, 0.3);  // "Hello" lasts about half a second
    EXPECT_LT(say.seconds, 5.0);
    const CliRun voices = lumora_cli(appdata.path(), {"voices"});
    EXPECT_EQ(voices.status, 0);
    // The two fragments are searched for separately, so the order of voices and members in the
    // listing does not matter.
    EXPECT_NE(voices.out.find("\"id\": \"gmw/en\""), std::string::npos);
    EXPECT_NE(voices.out.find("\"name\": \"English (Great Britain)\""), std::string::npos);
}

}  // namespace
}  // namespace lumora
