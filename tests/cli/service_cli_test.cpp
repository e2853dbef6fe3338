// lumora-cli's service commands run as a user runs them, against the fake
// service named by LUMORA_SERVICE_URL.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/store/json_text.h"
#include "support/fake_service.h"
#include "support/pdf_fixture.h"
#include "support/temp_env.h"

// Passed to posix_spawn so that the child gets this process's current environment, including the
// service address that the fixture sets.
extern char** environ;

namespace lumora {
namespace {

using test::Reply;

// status stays -1 when the program cannot be started or ends by a signal, so it never equals an
// exit code these tests expect.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Gives an empty string when the file cannot be opened, for example after a spawn that never
// created it.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The progress lines of a scan among the other log lines on standard error.
std::string progress_lines(const std::string& err) {
    std::istringstream in(err);
    std::string line, out;
    while (std::getline(in, line)) {
        // rfind limited to position 0 can match only at the start of the line, so this is a prefix
        // test.
        if (line.rfind("Scanning Page ", 0) == 0)
            out += line + "\n";
    }
    return out;
}

class ServiceCli : public testing::Test {
  protected:
    // Runs lumora-cli from LUMORA_BUILD_DIR, or from ./bin when that is unset, and waits for it to
    // end. Output goes to files instead of pipes: the parent reads nothing until waitpid returns,
    // and a full pipe would block the child for ever.
    CliRun cli(const std::vector<std::string>& args) {
        const char* build = std::getenv("LUMORA_BUILD_DIR");
        std::vector<std::string> argv_s{std::string(build ? build : ".") + "/bin/lumora-cli"};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv borrows the buffers of argv_s, which must therefore be complete before this loop
        // and unchanged until the spawn.
        for (auto& a : argv_s)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto out = dir.path() / "out", err = dir.path() / "err";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // O_TRUNC matters because a test calls cli several times with the same two files; the rest
        // of a longer earlier output would otherwise remain.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        CliRun r;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&fa);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    test::TempAppData appdata;
    test::TempDir dir;
    // Member order counts here: this needs dir's path and url needs service's address, so both
    // must be declared after what they use.
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path().string()};
    test::FakeService service;
    test::ScopedEnv url{"LUMORA_SERVICE_URL", service.base_url()};
};

TEST_F(ServiceCli, OcrPrintsTheRecognisedText) {
    // The text arrives with outer blanks and an escaped newline; the output must be trimmed and
    // end in exactly one newline.
    service.reply("/extract.php", Reply{.body = R"({"text": " Hello picture \n"})"});
    std::ofstream(dir.path() / "picture.png", std::ios::binary) << "\x89PNG fake";
    const auto r = cli({"ocr", (dir.path() / "picture.png").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hello picture\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(service.last_request().parts.at(0).file_name, "picture.png");

    EXPECT_EQ(cli({"ocr", (dir.path() / "missing.png").string()}).status, 1);
}

TEST_F(ServiceCli, ScanReportsProgressAndPrintsThePages) {
    service.reply("/extract.php", Reply{.body = R"({"text": "scanned text"})"});
    // Three pages without text, so each one needs OCR. Scanning 2-3 leaves page 1 with its marker.
    const std::string pdf = test::make_pdf(dir.path() / "scanned.pdf", {"", "", ""});
    auto r = cli({"scan", pdf, "2-3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(progress_lines(r.err), "Scanning Page 2 of 3\nScanning Page 3 of 3\n");
    auto out = parse_json_text(r.out);
    ASSERT_TRUE(out) << r.out;
    EXPECT_EQ((*out)["pages"],
              Json::parse(R"(["LUMORA_OCR_OPERATION_REQUIRED", "scanned text", "scanned text"])"));

    // The store kept the results: a plain listing shows them without OCR.
    r = cli({"pages", pdf});
    out = parse_json_text(r.out);
    ASSERT_TRUE(out) << r.out;
    EXPECT_EQ((*out)["pages"][1], "scanned text");
    // Still the two requests of the scan of pages 2 and 3: the listing added none.
    EXPECT_EQ(service.requests().size(), 2u);

    // Without a range all three pages are scanned, also the two whose results are already stored.
    r = cli({"scan", pdf});
    EXPECT_EQ(progress_lines(r.err),
              "Scanning Page 1 of 3\nScanning Page 2 of 3\nScanning Page 3 of 3\n");
    r = cli({"scan", pdf, "current"});
    EXPECT_EQ(progress_lines(r.err), "Scanning Page 1 of 3\n");
    // A reversed range is reported with status 2, unlike the 1 for a missing picture.
    EXPECT_EQ(cli({"scan", pdf, "3-2"}).status, 2);
}

TEST_F(ServiceCli, DefineTranslateAndAsk) {
    service.reply("/rivu_zozed.php", Reply{.body = R"({"word": "cat", "meanings": ["animal"]})"});
    auto r = cli({"define", "cat"});
    EXPECT_EQ(r.status, 0);
    // Comparing parsed JSON keeps spacing and key order out of the test.
    EXPECT_EQ(parse_json_text(r.out), Json::parse(R"({"word": "cat", "meanings": ["animal"]})"));

    service.reply("/translate.php", Reply{.body = R"({"translated": "billi"})"});
    r = cli({"translate", "hi", "cat"});
    EXPECT_EQ(r.out, "billi\n");
    EXPECT_EQ(service.last_request().form,
              (std::vector<std::pair<std::string, std::string>>{{"text", "cat"}, {"lang", "hi"}}));

    // The context expected below shows the clean-up: blank runs, tabs and newlines become single
    // spaces, the ends are trimmed and the closing "EPUB" is dropped.
    std::ofstream(dir.path() / "doc.txt") << "  First line.\n\n\tSecond   line. EPUB\n";
    service.reply("/ridu_lumora.php", Reply{.body = R"({"result": "It has two lines."})"});
    r = cli({"ask", (dir.path() / "doc.txt").string(), "How many lines?"});
    EXPECT_EQ(r.out, "It has two lines.\n");
    const auto body = parse_json_text(service.last_request().body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["messages"][0]["content"],
              "USER_QUESTION:\nHow many lines?\n\nDOCUMENT_CONTEXT:\nFirst line. Second line.");

    // Replaces the fixture's address for the rest of this test, so the next child meets a refused
    // connection. The message is expected on standard output, together with status 1.
    test::ScopedEnv nowhere("LUMORA_SERVICE_URL", test::FakeService::refused_base_url());
    r = cli({"translate", "hi", "cat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "No internet connection. Please connect and try again.\n");
}

}  // namespace
}  // namespace lumora
