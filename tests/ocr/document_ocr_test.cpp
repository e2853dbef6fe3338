/*
 * Runs OCR on whole documents: pages are turned into JPEG uploads, the fake service answers with
 * text, and the results go to the document's memory and to a store keyed by file hash. Scans run
 * in the calling thread and report progress, while on-demand OCR works in the background and
 * delivers through a queue that the test drains. Failures and cancellations are kept as page texts
 * too, so the tests compare them like ordinary results.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/document/document_handler.h"
#include "core/ocr/ocr_api.h"
#include "core/store/app_manager.h"
#include "ocr_support.h"
#include "support/pdf_fixture.h"
#include "support/queue_scheduler.h"
#include "support/service_fixture.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using test::Reply;

// The text is pasted into the JSON without escaping, so callers must escape it themselves: "\\n"
// in C++ source travels as \n and is parsed into a line break.
Reply ocr_text(const std::string& text) {
    return Reply{.body = R"({"text": ")" + text + R"("})"};
}

class DocumentOcr : public test::ServiceTest {
  protected:
    // A TXT document of `pages` pages (50 lines each).
    std::string make_txt(int pages) {
        // The name is fixed, so a second call within a test overwrites the first document.
        const auto path = dir.path() / "doc.txt";
        std::ofstream out(path);
        for (int line = 1; line <= pages * 50; ++line)
            out << "page " << (line - 1) / 50 + 1 << " line\n";
        return path.string();
    }
    // Declared before store, so the temporary application data is in place when the store is built
    // and is removed after it.
    test::TempAppData appdata;
    AppManager store;
    test::TempDir dir;
};

TEST_F(DocumentOcr, PartialScanReportsProgressAndStoresEveryPage) {
    service.reply("/extract.php", ocr_text("recognised\\nlines"));
    DocumentHandler document(make_txt(10), store);
    ASSERT_EQ(document.total_pages, 10);
    std::vector<std::tuple<int, int, std::string>> progress;
    // The range includes both ends. Progress counts within the range, 1 to 3 here, while the
    // message names the page of the document.
    document.run_scan(
        "partial",
        [&](int i, int total, const std::string& m) { progress.emplace_back(i, total, m); },
        nullptr, std::make_pair(3, 5));
    EXPECT_EQ(progress,
              (std::vector<std::tuple<int, int, std::string>>{{1, 3, "Scanning Page 3 of 10"},
                                                              {2, 3, "Scanning Page 4 of 10"},
                                                              {3, 3, "Scanning Page 5 of 10"}}));
    EXPECT_EQ(service.requests().size(), 3u);
    for (int page : {3, 4, 5}) {
        EXPECT_EQ(document.text_content[page], "recognised\nlines");
        EXPECT_EQ(document.page_line_counts[page], 2);
        EXPECT_EQ(document.get_page_text(page), "recognised\nlines");
    }
    // Page 2 lies just outside the range and must keep the text read from the file.
    EXPECT_EQ(document.text_content[2].substr(0, 11), "page 2 line");
    // The cache is keyed by page numbers as strings and holds the scanned pages alone.
    EXPECT_EQ(
        store.get_ocr_cache(document.file_hash),
        Json::parse(
            R"({"3": "recognised\nlines", "4": "recognised\nlines", "5": "recognised\nlines"})"));
    // A drawn text page goes out as a JPEG of the page's text.
    const auto sent = service.last_request().parts.at(0);
    EXPECT_EQ(sent.file_name, "page.jpg");
    EXPECT_EQ(sent.content_type, "image/jpeg");
    EXPECT_TRUE(test::jpeg_size(sent.data));
}

TEST_F(DocumentOcr, ScanTypesThatDoNothing) {
    service.reply("/extract.php", ocr_text("x"));
    DocumentHandler document(make_txt(2), store);
    int calls = 0;
    // "partial" without a range and an unknown type both end without progress, requests or an
    // entry in the store.
    for (const auto& type : {"partial", "everything"}) {
        document.run_scan(
            type, [&](int, int, const std::string&) { ++calls; }, nullptr);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(store.get_ocr_cache(document.file_hash), Json::object());

    document.navigate_to(2);
    // Without a progress callback or a cancel flag the scan must still run. It takes the page
    // navigated to just before.
    document.run_scan("current", nullptr, nullptr);
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(document.text_content[2], "x");
}

TEST_F(DocumentOcr, CancelDuringSecondPageStopsAndStillStores) {
    // Four pages without text, so that two remain after the page being cancelled.
    const std::string pdf = test::make_pdf(dir.path() / "scan.pdf", {"", "", "", ""});
    DocumentHandler document(pdf, store);
    auto stop = make_cancel_flag();
    std::thread canceller;
    std::vector<int> reported;
    service.reply("/extract.php", ocr_text("first page"));
    document.run_scan(
        "full",
        [&](int i, int, const std::string&) {
            reported.push_back(i);
            // Progress is reported before the page is uploaded, and page 1 is finished by now. The
            // slow reply therefore applies to page 2, and the flag is set 200 ms into its 10 s
            // wait.
            if (i == 2) {
                service.reply("/extract.php", Reply{.body = R"({"text": "late"})", .delay = 10s});
                canceller = std::thread([&] {
                    std::this_thread::sleep_for(200ms);
                    stop->set();
                });
            }
        },
        stop.get());
    canceller.join();
    EXPECT_EQ(reported, (std::vector<int>{1, 2}));
    EXPECT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(document.text_content[1], "first page");
    // The cancelled page gets the message as its text and is stored with it, whereas page 3 was
    // never started and has no entry.
    EXPECT_EQ(document.text_content[2], "OCR Error: Scan was cancelled by user.");
    EXPECT_EQ(document.text_content.count(3), 0u);
    const Json expected =
        Json::parse(R"({"1": "first page", "2": "OCR Error: Scan was cancelled by user."})");
    EXPECT_EQ(store.get_ocr_cache(document.file_hash), expected);
    EXPECT_EQ(document.ocr_cache, expected);
    // 300 dpi: 200 x 100 points make about 833 x 417 pixels.
    const auto size = test::jpeg_size(service.requests()[0].parts.at(0).data);
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->first, 833, 1);
    EXPECT_NEAR(size->second, 417, 1);
}

TEST_F(DocumentOcr, OnDemandOcrReachesTheGuiThreadAndSurvivesReopening) {
    const std::string pdf = test::make_pdf(dir.path() / "scan.pdf", {"", "Some text"});
    test::QueueScheduler gui;
    {
        DocumentHandler document(pdf, store);
        // An empty page yields this marker instead of text, which tells the caller that OCR is
        // needed.
        ASSERT_EQ(document.get_page_text(1), DocumentHandler::OCR_REQUIRED);
        service.reply("/extract.php", ocr_text("Scanned words"));
        int got_page = 0;
        std::string got_text;
        document.perform_ocr_async(
            1,
            [&](int page, const std::string& text) {
                got_page = page;
                got_text = text;
            },
            gui);
        // The callback runs inside run_one, so got_page and got_text are filled on this thread
        // before they are checked.
        ASSERT_TRUE(gui.run_one(10s));
        EXPECT_EQ(got_page, 1);
        EXPECT_EQ(got_text, "Scanned words");
        EXPECT_EQ(document.get_page_text(1), "Scanned words");
        EXPECT_EQ(document.page_line_counts[1], 1);
        EXPECT_EQ(document.text_content.count(1), 0u) << "on-demand OCR leaves text_content alone";
    }
    // A second handler for the same file, built after the first is gone, so the text can only come
    // from the store. The request count stays at 1.
    DocumentHandler reopened(pdf, store);
    EXPECT_EQ(reopened.get_page_text(1), "Scanned words");
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(DocumentOcr, FailureTextsAreCachedLikeResults) {
    service.reply("/extract.php", Reply{.status = 500});
    DocumentHandler document(make_txt(1), store);
    // This call takes an index from zero, while get_page_text counts from one: index 0 is page 1.
    EXPECT_EQ(document.perform_ocr_for_page(0), "OCR Error: HTTP 500");
    use_service_url(test::FakeService::refused_base_url());
    // The cached failure does not block another attempt, and the new message replaces the old one.
    EXPECT_EQ(document.perform_ocr_for_page(0),
              "[Lumora] No internet connection. Please connect and try again.");
    EXPECT_EQ(document.get_page_text(1),
              "[Lumora] No internet connection. Please connect and try again.");
    // A page that does not exist has no image.
    const std::string pdf = test::make_pdf(dir.path() / "one.pdf", {""});
    DocumentHandler scanned(pdf, store);
    EXPECT_EQ(scanned.perform_ocr_for_page(5), OCR_IMAGE_ERROR);
}

TEST_F(DocumentOcr, DocumentClosedDuringOnDemandOcrDropsTheAnswer) {
    // The document closes after about 100 ms, well before the answer at 500 ms.
    service.reply("/extract.php", Reply{.body = R"({"text": "late"})", .delay = 500ms});
    // Declared outside the block, because the background work may still refer to the queue after
    // the document is closed.
    test::QueueScheduler gui;
    {
        DocumentHandler document(make_txt(1), store);
        document.perform_ocr_async(
            1, [](int, const std::string&) { FAIL() << "late answer delivered"; }, gui);
        std::this_thread::sleep_for(100ms);  // the upload is under way
    }
    // The wait reaches far past the time of the answer, so a late delivery would be noticed.
    EXPECT_FALSE(gui.run_one(1500ms));
}

TEST_F(DocumentOcr, CurrentPageAsImage) {
    const std::string pdf = test::make_pdf(dir.path() / "p.pdf", {"one", "two"});
    DocumentHandler document(pdf, store);
    document.navigate_to(2);
    const auto path = document.get_current_page_as_image_path();
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).extension(), ".png");
    std::ifstream in(*path, std::ios::binary);
    // A PNG begins with an 8-byte signature, then 8 bytes of chunk length and type, then width at
    // offset 16 and height at 20. So 24 bytes hold all that is checked here.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // Reads a big-endian number. The casts matter because a negative char would spread its sign
    // over the higher bytes. The bytes 00 00 02 2C give 2 * 256 + 44 = 556.
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(head[at]) << 24) |
               (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) |
               static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_NEAR(be32(16), 556, 1);  // 200 points at 200 dpi
    EXPECT_NEAR(be32(20), 278, 1);
    // The image is still there after the call, so the test deletes it itself.
    std::filesystem::remove(*path);

    // A text document has no page image of its own, so its page is drawn.
    DocumentHandler text(make_txt(1), store);
    const auto drawn = text.get_current_page_as_image_path();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(std::filesystem::path(*drawn).extension(), ".png");
    std::filesystem::remove(*drawn);

    // For this file type there is no page image, and the result is empty instead of a path.
    std::ofstream(dir.path() / "x.xls") << "x";
    DocumentHandler other((dir.path() / "x.xls").string(), store);
    EXPECT_FALSE(other.get_current_page_as_image_path());
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// The reader keeps showing pages while on-demand OCRs of others finish (a
// data race here is what ThreadSanitizer builds catch).
TEST_F(DocumentOcr, PagesReadWhileOnDemandOcrsFinish) {
    service.reply("/extract.php", ocr_text("from OCR"));
    DocumentHandler document(make_txt(8), store);
    test::QueueScheduler gui;
    // Starts OCR for pages 1, 3, 5 and 7, which makes the four deliveries awaited below.
    for (int page = 1; page <= 8; page += 2) {
        document.perform_ocr_async(
            page, [](int, const std::string&) {}, gui);
    }
    int delivered = 0;
    while (delivered < 4) {
        for (int page = 1; page <= 8; ++page)
            document.get_page_text(page);
        // The short wait keeps the reads above going while the workers store their results.
        if (gui.run_one(1ms))
            ++delivered;
    }
    // Odd pages now show the OCR text, and even pages must still show their own.
    for (int page = 1; page <= 8; ++page) {
        EXPECT_EQ(document.get_page_text(page) == "from OCR", page % 2 == 1) << page;
    }
}

}  // namespace
}  // namespace lumora
