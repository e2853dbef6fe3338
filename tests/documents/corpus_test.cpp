// Every real-world file of the shared corpus opens through `lumora-cli pages`
// within a time limit: pages (or its reader's error page) and exit 0, or the
// constructor's failure line and exit 1 for the files MuPDF cannot open.
// Under the sanitizer build a leak or a bad read makes the tool fail too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/store/json_text.h"
#include "support/temp_env.h"

// Passed to posix_spawn so that the HOME and TMPDIR set by the corpus test reach the tool.
extern char** environ;

namespace lumora {
namespace {

namespace fs = std::filesystem;

// exit_code stays -1 if the tool cannot be started. An end by signal is stored as 128 plus the
// signal number, so a crash cannot pass for the ordinary failure code 1.
struct CliRun {
    bool timed_out = false;
    int exit_code = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the tool with its output sent to two files in scratch, then polls until it ends or the
// limit passes. Each call overwrites those files, so their contents are read into the result
// before returning.
CliRun run_cli(const std::string& cli, const std::vector<std::string>& args,
               const fs::path& scratch, std::chrono::seconds limit) {
    std::vector<std::string> all{cli};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto out = scratch / "out", err = scratch / "err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // With the default group setting of 0, the child leads a new process group whose number is its
    // own pid. The kill below relies on this.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    CliRun run;
    if (posix_spawn(&pid, cli.c_str(), &fa, &attr, argv.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child is still running; its pid, or -1 on an error,
    // ends the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The negative pid signals the whole group, so helper processes the tool started die
            // too, while the test, in another group, is not hit.
            kill(-pid, SIGKILL);
            // Collects the killed child so that no zombie stays behind, and fills status: SIGKILL
            // is 9, which gives exit_code 137.
            waitpid(pid, &status, 0);
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

TEST(Corpus, EveryFileOpensThroughLumoraCliPages) {
    const auto corpus = test::corpus_dir();
    if (!corpus)
        GTEST_SKIP() << "no corpus folder (../shared/corpus) beside the source tree";
    const char* build = std::getenv("LUMORA_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string cli = (fs::path(build) / "bin" / "lumora-cli").string();
    test::TempAppData appdata;
    test::TempDir scratch;
    test::ScopedEnv home("HOME", scratch.path().string());
    test::ScopedEnv tmp("TMPDIR", scratch.path().string());  // converted PPTs land here
    // MuPDF refuses these two: a user password, and a DRM-marked EPUB.
    const std::set<std::string> unopenable{"encrypted-user-password.pdf",
                                           "epub2-pandoc-picture.epub"};

    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(*corpus)) {
        // The manifest describes the corpus and is not a document to open.
        if (!entry.is_regular_file() || entry.path().filename() == "MANIFEST.md")
            continue;
        ++files;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(entry.path().string());
        const CliRun run = run_cli(cli, {"pages", entry.path().string()}, scratch.path(),
                                   std::chrono::seconds(150));
        // A failed ASSERT leaves the test at once, so the first hang ends the run instead of
        // costing up to 150 seconds for each further file. The EXPECT checks let the loop go on.
        ASSERT_FALSE(run.timed_out) << "hung";
        // Matched by file name alone, in whichever subfolder the file lies.
        if (unopenable.count(name)) {
            EXPECT_EQ(run.exit_code, 1) << run.err;
            EXPECT_NE(run.err.find("Failed to open file: "), std::string::npos) << run.err;
            continue;
        }
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const auto json = parse_json_text(run.out);
        // Checked before the fields are read, because indexing needs an object. A failure prints
        // at most 200 characters of the output.
        ASSERT_TRUE(json && json->is_object()) << run.out.substr(0, 200);
        EXPECT_EQ((*json)["file"], name);
        EXPECT_EQ((*json)["sessions_id"].get<std::string>().size(), 64u);
        EXPECT_EQ((*json)["pages"].size(), (*json)["total_pages"].get<size_t>());
    }
    // An empty corpus folder would otherwise pass without having tested anything.
    EXPECT_GT(files, 0u);
}

TEST(Cli, PagesPrintsWhatGetPageTextReturns) {
    const char* build = std::getenv("LUMORA_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string cli = (fs::path(build) / "bin" / "lumora-cli").string();
    test::TempAppData appdata;
    test::TempDir scratch;
    const auto txt = scratch.path() / "two.txt";
    // The marker line splits the text into two pages. The second holds nothing but dots and comes
    // out as the OCR marker, which is why total_pages is 2 and the dots do not appear.
    std::ofstream(txt) << "plain words\n===LUMORA_IMAGE_PAGE===\n...............\n";
    const CliRun run =
        run_cli(cli, {"pages", txt.string()}, scratch.path(), std::chrono::seconds(30));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto json = parse_json_text(run.out);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["total_pages"], 2);
    EXPECT_EQ((*json)["pages"], Json::array({"plain words", "LUMORA_OCR_OPERATION_REQUIRED"}));
    EXPECT_EQ((*json)["scanned"], Json::array());

    // A path that does not exist ends like a file that cannot be opened: the failure line on
    // standard error and exit code 1.
    const CliRun missing = run_cli(cli, {"pages", (scratch.path() / "none.txt").string()},
                                   scratch.path(), std::chrono::seconds(30));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("Failed to open file: "), std::string::npos);
}

}  // namespace
}  // namespace lumora
