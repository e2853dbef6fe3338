// Hostile and broken files: each gives the reader's error or "nothing found"
// page, never a crash, a hang or an exhausted memory.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "core/formats/readers.h"
#include "documents/fixtures.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

using test::TempDir;
using Pages = std::vector<std::string>;

TEST(BadInput, ZipEntryAbove256MiBIsRefused) {
    TempDir dir;
    // A sparse file of zeros deflates to a few hundred kilobytes.
    const auto zeros = dir.path() / "zeros";
    { std::ofstream(zeros).flush(); }
    // 268,435,457 bytes, a single byte over 256 MiB, so the test sits right at the limit.
    std::filesystem::resize_file(zeros, 256ull * 1024 * 1024 + 1);
    const auto bomb = dir.path() / "bomb.docx";
    int error = 0;
    zip_t* zip = zip_open(bomb.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    zip_file_add(zip, "word/document.xml", zip_source_file(zip, zeros.c_str(), 0, -1), 0);
    // libzip reads and compresses the source only while closing, so the zeros file must exist
    // until this succeeds and can be removed only afterwards.
    ASSERT_EQ(zip_close(zip), 0);
    std::filesystem::remove(zeros);
    EXPECT_EQ(read_docx_pages(bomb.string()), Pages{"Error reading DOCX file."});
}

TEST(BadInput, XmlEntitiesAreNeitherLoadedNorExpanded) {
    TempDir dir;
    const auto secret = dir.path() / "secret.txt";
    test::write_file(secret, "TOP-SECRET");
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    // Each level refers ten times to the one below: l1 is ten "lol", l2 a hundred, and l9 would be
    // 10^9 of them, about 3 GB of text from a tiny file.
    std::string laughs = "<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k)
                s += "&l" + std::to_string(i - 1) + ";";
            return s;
        }() + "\">";
    }
    // The one paragraph uses both kinds of entity: ext names a local file, and l9 starts the
    // expansion.
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY ext SYSTEM \"file://" +
                            secret.string() + "\">" + laughs + "]><w:document xmlns:w=\"" + w +
                            "\"><w:body><w:p><w:r><w:t>start &ext; &l9; end</w:t></w:r></w:p>"
                            "</w:body></w:document>";
    test::write_zip(dir.path() / "x.docx", {{"word/document.xml", xml}});
    const Pages pages = read_docx_pages((dir.path() / "x.docx").string());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].find("TOP-SECRET"), std::string::npos);
    EXPECT_EQ(pages[0].find("lol"), std::string::npos);
    // The size limit also catches an expansion that produces something other than "lol".
    EXPECT_LT(pages[0].size(), 100u);
}

TEST(BadInput, BrokenTextAndWrongExtensions) {
    TempDir dir;
    auto at = [&](const char* name) { return (dir.path() / name).string(); };
    // The explicit length 13 is needed because a plain literal would end at the zero byte. The
    // reader keeps that byte and drops only the final newline, which leaves 12.
    test::write_file(at("nul.txt"), std::string("before\0after\n", 13));
    EXPECT_EQ(read_txt_pages(at("nul.txt")), Pages{std::string("before\0after", 12)});
    // The bytes FF and FE never occur in valid UTF-8, so the whole file is refused, including its
    // readable start.
    test::write_file(at("bad.txt"), "ok\xFF\xFE");
    EXPECT_EQ(read_txt_pages(at("bad.txt")),
              Pages{"Error reading TXT file. Please Check your internet connection."});
    // A text file renamed to an archive format.
    test::write_file(at("text.docx"), "plain text\n");
    EXPECT_EQ(read_docx_pages(at("text.docx")), Pages{"Error reading DOCX file."});
    test::write_file(at("text.xlsx"), "plain text\n");
    EXPECT_EQ(read_excel_or_csv_pages(at("text.xlsx")),
              Pages{"Error reading Excel file. Please Check your internet connection."});
    // An archive with the wrong inner parts.
    test::write_docx(at("doc.pptx"), "<w:p/>");
    EXPECT_EQ(read_pptx_pages(at("doc.pptx")),
              Pages{"Error reading PPTX file. Please Check your internet connection."});
    // Binary junk named .html is still text to a browser: no crash, some page.
    test::write_file(at("junk.html"), std::string("\x00\x01<\xFF>\x00", 6));
    EXPECT_EQ(read_html_pages(at("junk.html")).size(), 1u);
}

TEST(BadInput, DeeplyNestedHtml) {
    TempDir dir;
    std::string html;
    // A million characters of unclosed tags, 200,000 levels deep: a parser or tree walk that
    // recurses once per level could run out of stack here.
    for (int i = 0; i < 200000; ++i)
        html += "<div>";
    html += "deep";
    test::write_file(dir.path() / "deep.html", html);
    EXPECT_EQ(read_html_pages((dir.path() / "deep.html").string()), Pages{"deep"});
}

}  // namespace
}  // namespace lumora
