// The page model over real files: paging by extension, the OCR marker and
// caches, navigation, whole-document text operations.
#include <gtest/gtest.h>

#include "core/document/document_handler.h"
#include "core/store/app_manager.h"
#include "documents/fixtures.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

using test::TempDir;
// Spelled out here instead of taken from DocumentHandler, so that MarkerIsExported fails if the
// exported text changes.
constexpr const char* kMarker = "LUMORA_OCR_OPERATION_REQUIRED";

// Members are built in declaration order and destroyed in reverse, so appdata is in place before
// store is constructed and outlives it.
class Document : public ::testing::Test {
  protected:
    // Returns the path as a string so that the call can stand directly in a DocumentHandler
    // constructor.
    std::string write_txt(const std::string& name, const std::string& text) {
        const auto p = dir.path() / name;
        test::write_file(p, text);
        return p.string();
    }
    test::TempAppData appdata;
    TempDir dir;
    AppManager store;
};

TEST_F(Document, MarkerIsExported) {
    EXPECT_STREQ(DocumentHandler::OCR_REQUIRED, kMarker);
}

// The three entries give a page with two lines of text, a page that draws just an image, and a
// page that draws nothing. The upper-case extension also shows that the format choice ignores
// case.
TEST_F(Document, PdfPagesAreReadOnDemandAndScannedPagesAskForOcr) {
    const auto pdf = (dir.path() / "mixed.PDF").string();
    test::write_pdf(pdf, {std::string("First page\nsecond line"), std::nullopt, std::string()});
    DocumentHandler d(pdf, store);
    EXPECT_EQ(d.file_name, "mixed.PDF");
    EXPECT_EQ(d.file_hash.size(), 64u);
    ASSERT_NE(d.doc, nullptr);
    EXPECT_EQ(d.total_pages, 3);
    EXPECT_TRUE(d.text_content.empty());

    EXPECT_EQ(d.get_page_text(1), "First page\nsecond line");
    // operator[] would insert a zero for a missing page, so the next check uses count() to show
    // that a page answered with the marker gets no line count.
    EXPECT_EQ(d.page_line_counts[1], 2);
    EXPECT_EQ(d.get_page_text(2), kMarker);
    EXPECT_FALSE(d.page_line_counts.count(2));
    EXPECT_EQ(d.get_page_text(3), kMarker);
    EXPECT_TRUE(d.text_content.empty());  // get_page_text reads, it does not store

    // write_pdf lists the image in the resources of all pages, but page 3 does not draw it. The
    // answer for page 3 therefore depends on what the page draws, not on what its resources name.
    EXPECT_FALSE(d.check_if_scanned(1));
    EXPECT_TRUE(d.check_if_scanned(2));
    EXPECT_FALSE(d.check_if_scanned(3));  // no text, but no image either
}

// The first handler is needed for its file_hash, the key under which the texts are stored. The
// second must be opened after set_ocr_cache, because its ocr_cache is expected to be filled on
// opening.
TEST_F(Document, OcrTextsFromTheStoreWinOverTheDocumentsOwnText) {
    const auto pdf = (dir.path() / "scan.pdf").string();
    test::write_pdf(pdf, {std::nullopt, std::string("own text")});
    {
        DocumentHandler first(pdf, store);
        // Page numbers are strings in the stored JSON, while the handler's caches are keyed by
        // integers.
        store.set_ocr_cache(first.file_hash, Json{{"1", "recognised\n\ntext"}, {"2", "ocr of 2"}});
    }
    DocumentHandler d(pdf, store);  // a later opening of the same content
    EXPECT_EQ(d.ocr_cache.size(), 2u);
    EXPECT_EQ(d.get_page_text(1), "recognised\n\ntext");
    EXPECT_EQ(d.session_ocr_cache.at(1), "recognised\n\ntext");
    // The text spans three lines but counts as 2: the blank line in the middle is left out.
    EXPECT_EQ(d.page_line_counts.at(1), 2);
    EXPECT_EQ(d.get_page_text(2), "ocr of 2");
    // Page 2 has already been answered from the stored text, so this shows that a changed session
    // entry takes effect on the next read.
    d.session_ocr_cache[2] = "session wins";
    EXPECT_EQ(d.get_page_text(2), "session wins");
}

// The reader's text stays intact in text_content; it is get_page_text that judges it unusable and
// returns the marker instead.
TEST_F(Document, GarbledReaderPageAsksForOcrAlthoughItHasText) {
    const std::string devanagari =
        "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
        "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
        "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e "
        "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e";
    DocumentHandler d(write_txt("hi.txt", devanagari), store);
    ASSERT_EQ(d.total_pages, 1);
    EXPECT_EQ(d.text_content.at(1), devanagari);
    EXPECT_EQ(d.get_page_text(1), kMarker);
}

TEST_F(Document, NavigationStaysInRange) {
    // The page marker works in the middle of a line, so this single line becomes the three pages
    // a, b and c.
    DocumentHandler d(write_txt("n.txt", "a===LUMORA_IMAGE_PAGE===b===LUMORA_IMAGE_PAGE===c"),
                      store);
    ASSERT_EQ(d.total_pages, 3);
    EXPECT_EQ(d.page_number, 1);
    // A refused move returns false and leaves page_number as it was, which the check after these
    // three calls confirms.
    EXPECT_FALSE(d.previous_page());
    EXPECT_FALSE(d.navigate_to(0));
    EXPECT_FALSE(d.navigate_to(4));
    EXPECT_EQ(d.page_number, 1);
    EXPECT_TRUE(d.next_page());
    EXPECT_TRUE(d.navigate_to(3));
    EXPECT_FALSE(d.next_page());
    EXPECT_EQ(d.page_number, 3);
}

// An extension with no reader gives a handler with zero pages and no exception. A missing file or
// a broken PDF, by contrast, throws from the constructor, so no handler exists afterwards.
TEST_F(Document, UnknownExtensionOpensEmptyAndUnreadableFileThrows) {
    DocumentHandler xls(write_txt("old.xls", "binary"), store);
    EXPECT_EQ(xls.total_pages, 0);
    EXPECT_TRUE(xls.get_full_text_lines().empty());
    EXPECT_THROW(DocumentHandler((dir.path() / "missing.txt").string(), store), std::runtime_error);
    EXPECT_THROW(DocumentHandler(write_txt("fake.pdf", "not a pdf at all"), store),
                 DocumentOpenError);
}

// Pages count from 1, lines and positions from 0. The first line matches at 4 and again at 16, but
// yields one hit.
TEST_F(Document, SearchFirstOccurrencePerLineWithSnippet) {
    DocumentHandler d(
        write_txt("s.txt",
                  "The cat and the CAT\n"
                  "\n"
                  "0123456789012345678901234567890 cat 0123456789012345678901234567890\n"
                  "Ärger über ÄRGER"),
        store);
    const auto hits = d.search("cat");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].page, 1);
    EXPECT_EQ(hits[0].line, 0);
    EXPECT_EQ(hits[0].position, 4);
    EXPECT_EQ(hits[0].snippet, "The cat and the CAT");  // from the line's start
    EXPECT_EQ(hits[0].length, 3);
    EXPECT_EQ(hits[1].line, 2);
    EXPECT_EQ(hits[1].position, 32);
    // The snippet keeps 20 characters on both sides of the match: the match at 32 starts it at 12,
    // and it ends 20 characters after the match. The first hit, at 4, has fewer than 20 on either
    // side, so its snippet is the whole line.
    EXPECT_EQ(hits[1].snippet, "2345678901234567890 cat 0123456789012345678");

    const auto umlaut = d.search("ärger");  // Unicode lower-casing, code-point positions
    ASSERT_EQ(umlaut.size(), 1u);
    EXPECT_EQ(umlaut[0].line, 3);
    EXPECT_EQ(umlaut[0].position, 0);

    const auto all = d.search("");
    ASSERT_EQ(all.size(), 4u);  // blank lines too
    for (const auto& hit : all)
        EXPECT_EQ(hit.position, 0);
}

// Punctuation at the end of a link is dropped, and so is the comma after 7, while the comma inside
// 1,234.50 stays.
TEST_F(Document, LinksAndNumbersWithUnicodeRules) {
    DocumentHandler d(write_txt("l.txt",
                                "Read https://example.com/a. Or www.test.org;: now\n"
                                "Totals 1,234.50 and 7, a-5 b -5 \u0967\u0968\u0969 x9"),
                      store);
    EXPECT_EQ(d.extract_links(),
              (std::vector<std::string>{"https://example.com/a", "www.test.org"}));
    // A number starts at a word boundary. In a-5 the boundary lies before the minus, giving -5; in
    // the later -5, preceded by a space, it lies after the minus, giving 5. In x9 there is none
    // before the digit, so nothing is found. Non-ASCII decimal digits count too.
    EXPECT_EQ(d.extract_numbers(),
              (std::vector<std::string>{"1,234.50", "7", "-5", "5", "\u0967\u0968\u0969"}));
}

TEST_F(Document, LinesAndLinePages) {
    DocumentHandler d(write_txt("g.txt", "  one \n\n two\u00a0\n"), store);
    // By default blank lines are dropped and the rest trimmed on both sides, including the
    // no-break space after two.
    EXPECT_EQ(d.get_full_text_lines(), (std::vector<std::string>{"one", "two"}));
    // The TXT reader trims each page as a whole, not its inner lines.
    EXPECT_EQ(d.get_full_text_lines(true), (std::vector<std::string>{"one ", "", " two"}));

    d.total_pages = 3;
    d.page_line_counts = {{1, 3}, {2, 0}, {3, 4}};
    EXPECT_EQ(d.find_page_for_line(0), 1);
    EXPECT_EQ(d.find_page_for_line(3), 3);
    EXPECT_EQ(d.find_page_for_line(6), 3);
    EXPECT_EQ(d.find_page_for_line(7), 3);
    EXPECT_EQ(d.find_page_for_line(-1), 3);
}

TEST_F(Document, WholeDocumentOperationsLoadEveryPdfPageOnce) {
    std::vector<std::optional<std::string>> pages;
    for (int i = 1; i <= 60; ++i) {
        if (i % 10 == 0) {
            pages.push_back(std::nullopt);
        } else {
            pages.push_back("Page " + std::to_string(i) + " text");
        }
    }
    const auto pdf = (dir.path() / "long.pdf").string();
    test::write_pdf(pdf, pages);
    DocumentHandler d(pdf, store);
    // Set before the first whole-document call, because that call fills text_content and takes the
    // session text for page 20.
    d.session_ocr_cache[20] = "from ocr";
    const auto lines = d.get_full_text_lines();
    ASSERT_EQ(d.text_content.size(), 60u);
    for (int i = 1; i <= 60; ++i) {
        // Page 20 is tested first, since it is also a multiple of ten and would otherwise be
        // expected to hold the marker.
        const std::string expected = i == 20  ? "from ocr"
                                     : i % 10 ? "Page " + std::to_string(i) + " text"
                                              : kMarker;
        EXPECT_EQ(d.text_content.at(i), expected) << i;
    }
    // The pages hold one line apiece, so 60 pages give 60 lines. Of the six scanned pages 10, 20
    // to 60, page 20 has OCR text, which leaves five markers to find.
    EXPECT_EQ(lines.size(), 60u);
    // Unprocessed scanned pages hold the marker, and search finds it there.
    EXPECT_EQ(d.search("lumora_ocr").size(), 5u);
}

}  // namespace
}  // namespace lumora
