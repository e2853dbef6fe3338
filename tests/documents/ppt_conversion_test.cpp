// PPT files: where the converted presentation goes, what a failed or
// impossible conversion gives, and a real conversion through LibreOffice.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/formats/office_convert.h"
#include "core/formats/readers.h"
#include "documents/fixtures.h"
#include "platform/adapters.h"
#include "platform/office_convert_libreoffice.h"
#include "support/temp_env.h"

// POSIX leaves it to the program to declare this. Passing it to posix_spawnp gives the child the
// environment as changed by ScopedEnv.
extern char** environ;

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Pages = std::vector<std::string>;

// A file that cannot be opened gives an empty string, so comparing with expected contents also
// catches a missing file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PptConversion : public ::testing::Test {
  protected:
    // The converter is set outside the fixture object and its lambda holds this, so it must be
    // cleared before the object goes away. It also lets NoOfficeSuiteFailsTheOpening start without
    // a converter.
    void TearDown() override { set_ppt_converter(nullptr); }
    // A converter that writes a one-slide presentation and records its target.
    void install_fake(std::optional<std::string> failure = std::nullopt) {
        // The returned optional is the converter's result: nullopt means success, a text is the
        // reason for failure. On failure nothing is written to the target.
        set_ppt_converter([this, failure](const std::string&, const std::string& target) {
            targets.push_back(target);
            if (!failure)
                test::write_pptx(target, {test::pptx_text_shape("converted slide")});
            return failure;
        });
    }
    TempDir dir;
    std::vector<std::string> targets;
};

// The target is the source path with an x added, so "deck.PPT" becomes "deck.PPTx" and the case of
// the name is kept.
TEST_F(PptConversion, ConvertedFileGoesBesideThePptWhenFree) {
    install_fake();
    const auto ppt = dir.path() / "deck.PPT";
    test::write_file(ppt, "ole2");
    EXPECT_EQ(read_ppt_or_pptx_pages(ppt.string()), Pages{"converted slide"});
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], ppt.string() + "x");
    EXPECT_TRUE(fs::exists(ppt.string() + "x"));  // left in place after reading
}

// With a.pptx taken, the conversion has to go to a different folder, yet keep the .pptx extension.
TEST_F(PptConversion, ExistingPptxIsNeverTouched) {
    install_fake();
    const auto ppt = dir.path() / "a.ppt";
    test::write_file(ppt, "ole2");
    test::write_file(dir.path() / "a.pptx", "the user's own file");
    EXPECT_EQ(read_ppt_or_pptx_pages(ppt.string()), Pages{"converted slide"});
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_NE(fs::path(targets[0]).parent_path(), dir.path());
    EXPECT_EQ(fs::path(targets[0]).extension(), ".pptx");
    EXPECT_EQ(slurp(dir.path() / "a.pptx"), "the user's own file");
    // The target lies outside dir, so the test deletes it itself. A file that is already gone is
    // no error for fs::remove.
    fs::remove(targets[0]);
}

// The converter's own reason does not appear in the page; the reader gives a fixed text in its
// place and does not throw.
TEST_F(PptConversion, FailedConversionGivesItsPageAndLeavesNoFile) {
    install_fake("soffice exited with status 1");
    const auto ppt = dir.path() / "b.ppt";
    test::write_file(ppt, "ole2");
    EXPECT_EQ(
        read_ppt_or_pptx_pages(ppt.string()),
        Pages{"Error converting PPT: Error converting PPT to PPTX. Please Check your internet "
              "connection."});
    EXPECT_FALSE(fs::exists(ppt.string() + "x"));
}

// Two ways to have no office suite: first no converter is set at all, then the real adapters are
// installed while PATH names just a folder without soffice. Both throw, unlike a conversion that
// was tried and failed.
TEST_F(PptConversion, NoOfficeSuiteFailsTheOpening) {
    const auto ppt = dir.path() / "c.ppt";
    test::write_file(ppt, "ole2");
    EXPECT_THROW(read_ppt_or_pptx_pages(ppt.string()), OfficeSuiteMissing);
    test::ScopedEnv no_path("PATH", dir.path().string());
    platform::install_adapters();
    EXPECT_THROW(read_ppt_or_pptx_pages(ppt.string()), OfficeSuiteMissing);
    EXPECT_FALSE(fs::exists(ppt.string() + "x"));
    // A .pptx needs no conversion at all.
    test::write_pptx(dir.path() / "d.pptx", {test::pptx_text_shape("direct")});
    EXPECT_EQ(read_ppt_or_pptx_pages((dir.path() / "d.pptx").string()), Pages{"direct"});
}

// An unset PATH is treated as empty, and empty entries are skipped. The program must be executable
// for this user, not merely present.
bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');) {
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

TEST_F(PptConversion, RealLibreOfficeRoundTrip) {
    if (!on_path("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Keeps what LibreOffice writes under the home directory inside the temporary folder.
    test::ScopedEnv home("HOME", dir.path().string());
    // Make a real binary PPT: LibreOffice imports a PDF of ours as slides.
    const auto source = dir.path() / "made.pdf";
    test::write_pdf(
        source, {std::string("Hello from slide one"), std::nullopt, std::string("Slide three")});
    const auto out = dir.path() / "out";
    fs::create_directory(out);
    // A separate profile keeps this run independent of an office instance that is already open
    // with the user's own profile.
    const std::string profile = "-env:UserInstallation=file://" + (dir.path() / "profile").string();
    std::vector<std::string> args{
        "soffice",      profile, "--headless", "--infilter=impress_pdf_import",
        "--convert-to", "ppt",   "--outdir",   out.string(),
        source.string()};
    // argv points into the strings in args, so args must stay alive and unchanged until the
    // process is started. The closing null pointer marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "soffice", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // Waits for the process to end before looking for its output. The exit status is not examined;
    // whether the PPT exists decides.
    waitpid(pid, &status, 0);
    const auto ppt = out / "made.ppt";
    ASSERT_TRUE(fs::exists(ppt)) << "LibreOffice did not write the PPT fixture";

    platform::install_adapters();
    // The second page has just an image, so its slide has no text and is left out, giving two
    // pages for three slides.
    EXPECT_EQ(read_ppt_or_pptx_pages(ppt.string()), (Pages{"Hello from slide one", "Slide three"}));
    EXPECT_TRUE(fs::exists(out / "made.pptx"));
}

TEST_F(PptConversion, HangingOfficeSuiteIsKilledAfterTheTimeOut) {
    // A stand-in soffice that never finishes.
    const auto bin = dir.path() / "bin";
    fs::create_directory(bin);
    // exec makes sleep take the place of the shell, so killing the started process ends the sleep
    // too instead of leaving it behind.
    test::write_file(bin / "soffice", "#!/bin/sh\nexec sleep 600\n");
    fs::permissions(bin / "soffice", fs::perms::owner_all);
    test::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    const auto ppt = dir.path() / "slow.ppt";
    test::write_file(ppt, "ole2");
    const auto started = std::chrono::steady_clock::now();
    // Called directly, not through the reader, in order to pass a time-out of one second.
    const auto failure = platform::convert_with_libreoffice(
        ppt.string(), (dir.path() / "slow.pptx").string(), std::chrono::seconds(1));
    // Ten seconds leaves room for a slow machine but is far below the 600 of the sleep, so passing
    // means the wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "conversion timed out");
}

}  // namespace
}  // namespace lumora
