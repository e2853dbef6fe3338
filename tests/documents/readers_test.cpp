// The format readers on small fixtures: paging rules and fixed texts.
#include <gtest/gtest.h>

#include "core/formats/readers.h"
#include "core/util/unicode.h"
#include "documents/fixtures.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

using test::TempDir;
using Pages = std::vector<std::string>;

// Words are joined by single spaces with none at either end, so words(3) is "w w w" and the count
// is exact.
std::string words(size_t n, const std::string& word = "w") {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (i ? " " : "") + word;
    return out;
}

// Anything between white space counts as a word, including the column break marker.
size_t word_count(const std::string& text) {
    return split_words(text).size();
}

class Readers : public ::testing::Test {
  protected:
    // The same name gives the same file within a test, so a second write under that name replaces
    // the first.
    std::string path(const std::string& name) { return (dir.path() / name).string(); }
    TempDir dir;
};

// A column break alone does not count as a page break, so the document falls back to paging by
// words. That joins all words with single spaces, which is why the double space and the paragraph
// ends vanish.
TEST_F(Readers, DocxShortDocumentWithoutBreaksBecomesOneLineOfWords) {
    test::write_docx(path("a.docx"),
                     test::docx_paragraph("one  two") + test::docx_paragraph("three") +
                         test::docx_paragraph("four", "<w:r><w:br w:type=\"column\"/></w:r>"));
    EXPECT_EQ(read_docx_pages(path("a.docx")), Pages{"one two three four"});
}

// The tested element sits in the first paragraph, and where it breaks the page, it does so after
// that paragraph's text.
TEST_F(Readers, DocxBreakRules) {
    const std::string next = "<w:r><w:t>next</w:t></w:r>";
    // Properties and extra runs are separate fields because w:pPr has to precede the runs of a
    // paragraph, while a break belongs after the text.
    struct Case {
        const char* why;
        std::string first_paragraph_extra;
        std::string first_paragraph_ppr;
        Pages expected;
    };
    // In the pageBreakBefore case the value 0 still breaks, so the element's presence is what
    // counts. A section without a type behaves like nextPage. The continuous section leaves no
    // break in the document, so the word fallback joins both paragraphs with a space instead of a
    // newline.
    const Case cases[] = {
        {"page break", "<w:r><w:br w:type=\"page\"/></w:r>", "", {"first", "second"}},
        {"rendered page break", "<w:r><w:lastRenderedPageBreak/></w:r>", "", {"first", "second"}},
        {"next-page section",
         "",
         "<w:pPr><w:sectPr><w:type w:val=\"nextPage\"/></w:sectPr></w:pPr>",
         {"first", "second"}},
        {"odd-page section",
         "",
         "<w:pPr><w:sectPr><w:type w:val=\"oddPage\"/></w:sectPr></w:pPr>",
         {"first", "second"}},
        {"section without type", "", "<w:pPr><w:sectPr/></w:pPr>", {"first", "second"}},
        {"page break before (closes the current page)",
         "",
         "<w:pPr><w:pageBreakBefore w:val=\"0\"/></w:pPr>",
         {"first", "second"}},
        {"continuous section does not break",
         "",
         "<w:pPr><w:sectPr><w:type w:val=\"continuous\"/></w:sectPr></w:pPr>",
         {"first second"}},
    };
    for (const auto& c : cases) {
        const std::string body = "<w:p>" + c.first_paragraph_ppr + "<w:r><w:t>first</w:t></w:r>" +
                                 c.first_paragraph_extra + "</w:p>" +
                                 test::docx_paragraph("second");
        test::write_docx(path("b.docx"), body);
        // The cases share one file name, so the label is what tells which of them failed.
        EXPECT_EQ(read_docx_pages(path("b.docx")), c.expected) << c.why;
    }
}

TEST_F(Readers, DocxColumnBreakMarkerAndWordLimit) {
    // A break elsewhere keeps paragraph paging (no fallback).
    std::string body = test::docx_paragraph("intro", "<w:r><w:br w:type=\"page\"/></w:r>");
    body += test::docx_paragraph("left", "<w:r><w:br w:type=\"column\"/></w:r>");
    for (int i = 0; i < 45; ++i)
        body += test::docx_paragraph(words(100));
    test::write_docx(path("c.docx"), body);
    const Pages pages = read_docx_pages(path("c.docx"));
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], "intro");
    // The 22 characters are "left" and its newline (5), the marker (16) and the newline after it
    // (1).
    EXPECT_EQ(pages[1].substr(0, 22), "left\n[[COLUMN_BREAK]]\n");
    // 1 + 19*100 words fit the 2000-word limit; whole paragraphs only.
    EXPECT_EQ(word_count(pages[1]), 1901u + 1);  // the marker counts as a word here
    // Page 2 took 19 of the 45 long paragraphs, leaving 26. Twenty of them fill this page to
    // exactly 2000 words, so the limit itself is still allowed, and the last six make 600.
    EXPECT_EQ(word_count(pages[2]), 2000u);
    EXPECT_EQ(word_count(pages[3]), 600u);
}

// With no break anywhere the word fallback applies, and it may cut inside a paragraph: 5000 words
// give 2000, 2000 and 1000.
TEST_F(Readers, DocxOneLongParagraphIsCutByWords) {
    test::write_docx(path("d.docx"), test::docx_paragraph(words(5000)));
    const Pages pages = read_docx_pages(path("d.docx"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(word_count(pages[0]), 2000u);
    EXPECT_EQ(word_count(pages[1]), 2000u);
    EXPECT_EQ(word_count(pages[2]), 1000u);
}

// A document without text and a valid archive without word/document.xml both give a single page
// with a fixed message, not an exception.
TEST_F(Readers, DocxFixedTexts) {
    test::write_docx(path("empty.docx"), "<w:p/>");
    EXPECT_EQ(read_docx_pages(path("empty.docx")), Pages{"No text found in the document."});
    test::write_zip(path("nopart.docx"), {{"word/other.xml", "<x/>"}});
    EXPECT_EQ(read_docx_pages(path("nopart.docx")), Pages{"Error reading DOCX file."});
}

TEST_F(Readers, PptxSlidesInPresentationOrderSkippingSlidesWithoutText) {
    // Slide 1 joins its two shapes with a newline and ignores the picture between them. Slide 2
    // has no text and gives no page, slide 3 is trimmed, and slide 4 gives none because text
    // inside a group is not read. Five slides therefore make three pages.
    test::write_pptx(
        path("p.pptx"),
        {
            test::pptx_text_shape("Title") + "<p:pic/>" + test::pptx_text_shape("Body\nline two"),
            "<p:pic/>",
            test::pptx_text_shape("  third  "),
            "<p:grpSp>" + test::pptx_text_shape("grouped") + "</p:grpSp>",
            test::pptx_text_shape("fifth"),
        });
    EXPECT_EQ(read_pptx_pages(path("p.pptx")), (Pages{"Title\nBody\nline two", "third", "fifth"}));
    test::write_pptx(path("none.pptx"), {});
    EXPECT_EQ(read_pptx_pages(path("none.pptx")), Pages{"No text found in the presentation."});
    test::write_file(path("bad.pptx"), "not a zip");
    EXPECT_EQ(read_pptx_pages(path("bad.pptx")),
              Pages{"Error reading PPTX file. Please Check your internet connection."});
}

TEST_F(Readers, TxtPagesOfFiftyLines) {
    std::string text;
    for (int i = 1; i <= 120; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    text += std::string(60, '\n');  // a group of blank lines gives no page
    text += "last";
    test::write_file(path("t.txt"), "\xEF\xBB\xBF" + text);
    const Pages pages = read_txt_pages(path("t.txt"));
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(split_lines(pages[0]).size(), 50u);
    // The first line would differ if the byte order mark or the carriage return were kept.
    EXPECT_EQ(split_lines(pages[0]).front(), "line 1");
    EXPECT_EQ(split_lines(pages[2]).size(), 20u);
    EXPECT_EQ(pages[3], "last");
}

// The first marker stands on its own line and the second runs straight into text; both split.
// Between them lies just white space, which gives no page.
TEST_F(Readers, TxtImagePageMarkerSplitsAnywhere) {
    test::write_file(
        path("i.txt"),
        "Heading\nfirst picture\n===LUMORA_IMAGE_PAGE===\n\n===LUMORA_IMAGE_PAGE===third");
    EXPECT_EQ(read_txt_pages(path("i.txt")), (Pages{"Heading\nfirst picture", "third"}));
}

TEST_F(Readers, TxtFixedTexts) {
    // A lone \xE9 is not valid UTF-8. Text files are read strictly and give the error page,
    // whereas the HTML test below expects Latin-1 to be tried.
    test::write_file(path("latin1.txt"), "caf\xE9\n");
    EXPECT_EQ(read_txt_pages(path("latin1.txt")),
              Pages{"Error reading TXT file. Please Check your internet connection."});
    test::write_file(path("blank.txt"), " \n\t\n");
    EXPECT_EQ(read_txt_pages(path("blank.txt")), Pages{"No text found in the document."});
    // At this level a missing file gives a page of text; the exception for it in the document
    // handler tests comes from opening a DocumentHandler.
    EXPECT_EQ(read_txt_pages(path("missing.txt")),
              Pages{"Error reading TXT file. Please Check your internet connection."});
}

TEST_F(Readers, HtmlTextPiecesWithoutScriptStyleOrComments) {
    // Pieces of text between tags go on separate lines, so bold is split from its sentence. Runs
    // of spaces shrink to one, but a piece keeps its trailing space, as in "two & ". The title
    // counts as text.
    test::write_file(path("h.html"),
                     "<html><head><title>T</title><style>p{color:red}</style>"
                     "<script>var x = 1;</script></head><body><!-- hidden -->"
                     "<p>One   two &amp; <b>bold</b></p>\n\n\n<div>caf\xE9</div></body></html>");
    // Not UTF-8, so read as Latin-1.
    EXPECT_EQ(read_html_pages(path("h.html")), (Pages{"T\nOne two & \nbold\ncaf\u00e9"}));
    test::write_file(path("e.html"), "<html><body><script>only()</script></body></html>");
    EXPECT_EQ(read_html_pages(path("e.html")), Pages{"No text found in the document."});
}

TEST_F(Readers, CsvRecordsQuotingAndUntrimmedPages) {
    // Covers a comma, a line break and doubled quotes inside quoted fields, then an empty record
    // that stays as a blank line. The last record ends in an empty field, so its line ends in a
    // comma and a space, which survive because CSV pages are not trimmed.
    test::write_file(path("q.csv"), "a,\"b, c\"\r\n\"multi\nline\",\"say \"\"hi\"\"\"\n\n x ,\n");
    EXPECT_EQ(read_excel_or_csv_pages(path("q.csv")),
              Pages{"a, b, c\nmulti\nline, say \"hi\"\n\n x , "});
    std::string rows;
    // Records are numbered from 0, so the 51st is "50,x". It lands alone on the second page, since
    // a page takes 50 records.
    for (int i = 0; i < 51; ++i)
        rows += std::to_string(i) + ",x\n";
    test::write_file(path("r.CSV"), rows);
    const Pages pages = read_excel_or_csv_pages(path("r.CSV"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1], "50, x");
    test::write_file(path("empty.csv"), "");
    EXPECT_EQ(read_excel_or_csv_pages(path("empty.csv")), Pages{"No text found in CSV file."});
    test::write_file(path("latin1.csv"), "caf\xE9,1\n");
    EXPECT_EQ(read_excel_or_csv_pages(path("latin1.csv")),
              Pages{"Error reading CSV file. Please Check your internet connection."});
}

TEST_F(Readers, XlsxSheetsInOrderWithTypedValues) {
    // B1 is absent but still takes a column, hence the two tabs between hello and 42. Row 2 is
    // absent and gives no line. The formula cell shows its stored value 2, not the formula.
    test::write_xlsx(
        path("w.xlsx"),
        {{"First",
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\"><v>42</v></c></row>"
          "<row r=\"3\"><c r=\"A3\"><v>2.5</v></c><c r=\"B3\" t=\"b\"><v>1</v></c>"
          "<c r=\"C3\" t=\"b\"><v>0</v></c><c r=\"D3\"><f>1+1</f><v>2</v></c></row>"},
         {"Second",
          "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>26804</v></c>"
          "<c r=\"B1\" s=\"2\"><v>26804.385439814813</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t>inline  text</t></is></c>"
          "<c r=\"D1\" t=\"e\"><v>#DIV/0!</v></c></row>"}},
        {"hello"});
    // Both sheets share one page. Dates are day counts: 26804 is 1973-05-20, and the fraction
    // .385439814813 of a day is 33302 seconds, or 09:15:02. The time appears because of style 2;
    // style 1 shows the date alone.
    const Pages expected{
        "Sheet: First\nhello\t\t42\n2.5\tTRUE\tFALSE\t2\nSheet: Second\n"
        "1973-05-20\t1973-05-20T09:15:02\tinline text\t#DIV/0!"};
    EXPECT_EQ(read_excel_or_csv_pages(path("w.xlsx")), expected);
    EXPECT_EQ(read_xlsx_pages(path("w.xlsx")), expected);
    // An empty file is not a ZIP archive. The two entry points word the error differently, so both
    // texts are checked.
    test::write_file(path("zero.xlsx"), "");
    EXPECT_EQ(read_excel_or_csv_pages(path("zero.xlsx")),
              Pages{"Error reading Excel file. Please Check your internet connection."});
    EXPECT_EQ(read_xlsx_pages(path("zero.xlsx")),
              Pages{"Error reading XLSX file. Please Check your internet connection."});
}

// Page texts start with c1, c2 and c3 because write_epub uses the id as the title. That title is
// also why the chapter with a blank paragraph still gives a page.
TEST_F(Readers, EpubOnePagePerDocumentInManifestOrder) {
    test::write_epub(path("b.epub"), {"<h1>Chapter 1</h1><p>Call me   Ishmael.</p>", "<p> </p>",
                                      "<p>The end.</p>"});
    EXPECT_EQ(read_epub_pages(path("b.epub")),
              (Pages{"c1\nChapter 1\nCall me Ishmael.", "c2", "c3\nThe end."}));
    // Starts with the signature of a ZIP entry but has no valid archive after it, so the failure
    // comes from opening the archive and not from a check of the first bytes.
    test::write_file(path("bad.epub"), "PK\x03\x04 broken");
    EXPECT_EQ(read_epub_pages(path("bad.epub")),
              Pages{"Error reading EPUB file. Please Check your internet connection."});
}

}  // namespace
}  // namespace lumora
