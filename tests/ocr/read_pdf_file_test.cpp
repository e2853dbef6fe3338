#include "core/formats/read_pdf_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../net/service_fixture.h"
#include "ocr_support.h"
#include "pdf_fixture.h"

namespace lumora {
namespace {

using test::Reply;

using test::make_pdf;

class ReadPdfFile : public test::ServiceTest {
  protected:
    test::TempDir dir;
};

TEST_F(ReadPdfFile, TextPagesWithOneScannedPage) {
    service.reply("/extract.php", Reply{.body = R"({"text": "  scanned words "})"});
    const auto pdf = make_pdf(dir.path() / "a.pdf", {"First page", "", "Third page"});
    const auto pages = read_pdf_file(pdf);
    EXPECT_EQ(pages, (std::map<int, std::string>{
                         {1, "First page"}, {2, "scanned words"}, {3, "Third page"}}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].file_name, "page_2.jpg");
    EXPECT_EQ(requests[0].parts[0].content_type, "image/jpeg");
    // Rendered at 72 dpi: one pixel per point.
    EXPECT_EQ(test::jpeg_size(requests[0].parts[0].data), std::make_pair(200, 100));
}

TEST_F(ReadPdfFile, ScannedFirstPageSendsEveryPageIntoPageOne) {
    service.reply("/extract.php", Reply{.status = 500});
    const auto pdf = make_pdf(dir.path() / "s.pdf", {"", "Text page"});
    const auto pages = read_pdf_file(pdf);
    EXPECT_EQ(pages, (std::map<int, std::string>{{1,
                                                  "OCR failed. Please try again later.\n\n"
                                                  "OCR failed. Please try again later.\n\n"}}));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].parts[0].file_name, "page_1.jpg");
    EXPECT_EQ(requests[1].parts[0].file_name, "page_2.jpg");
}

TEST_F(ReadPdfFile, UnreadableFileGivesTheErrorPage) {
    const std::map<int, std::string> error{
        {1, "Error processing PDF. Please Check your internet connection."}};
    EXPECT_EQ(read_pdf_file((dir.path() / "missing.pdf").string()), error);
    std::ofstream(dir.path() / "junk.pdf") << "not a pdf at all";
    EXPECT_EQ(read_pdf_file((dir.path() / "junk.pdf").string()), error);
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace lumora
