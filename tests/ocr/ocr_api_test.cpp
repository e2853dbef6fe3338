/*
 * Drives the two OCR upload calls against a fake local service and pins the exact text each kind
 * of answer turns into. A test scripts the reply for /extract.php, makes the call and compares the
 * returned string; the requests the service recorded then show what was uploaded. Failures come
 * back as ordinary text, not as exceptions or codes, so the message strings themselves are the
 * contract.
 */
#include "core/ocr/ocr_api.h"

#include <gtest/gtest.h>

#include "support/delayed_cancel.h"
#include "support/service_fixture.h"

namespace lumora {
namespace {

using test::Reply;
using namespace std::chrono_literals;

class OcrRequests : public test::ServiceTest {};

TEST_F(OcrRequests, CallOcrApiOutcomes) {
    struct Case {
        Reply reply;
        std::string expected;
    };
    // Trimming touches only the ends, so the newline inside "Hello\nworld" survives. Blank and
    // absent text share one message, while a body that is not JSON and JSON of the wrong shape (an
    // array, a number as text) get different ones. Status 204 counts as a failure although it is a
    // 2xx code.
    const Case cases[] = {
        {Reply{.body = R"({"text": "  Hello\nworld \n"})"}, "Hello\nworld"},
        {Reply{.body = R"({"text": " \n\t"})"}, "No text detected in the image."},
        {Reply{.body = R"({"lang": "en"})"}, "No text detected in the image."},
        {Reply{.body = "<html>502</html>", .content_type = "text/html"},
         "OCR failed: Could not understand server response."},
        {Reply{.body = R"(["text"])"}, "OCR failed: Unexpected error while reading response."},
        {Reply{.body = R"({"text": 42})"}, "OCR failed: Unexpected error while reading response."},
        {Reply{.status = 500}, "OCR failed. Please try again later."},
        {Reply{.status = 204, .body = ""}, "OCR failed. Please try again later."},
        {test::slow_reply(), "OCR request timed out. Please try again."},
    };
    for (const auto& c : cases) {
        service.reply("/extract.php", c.reply);
        EXPECT_EQ(call_ocr_api("bytes", "pic.png"), c.expected) << c.reply.body;
    }
    // Each row uploads the same bytes and name, so the last request can stand for them all. The
    // part is labelled image/jpeg even though the name ends in .png.
    const auto sent = service.last_request();
    EXPECT_EQ(sent.method, "POST");
    ASSERT_EQ(sent.parts.size(), 1u);
    EXPECT_EQ(sent.parts[0].name, "file");
    EXPECT_EQ(sent.parts[0].file_name, "pic.png");
    EXPECT_EQ(sent.parts[0].content_type, "image/jpeg");
    EXPECT_EQ(sent.parts[0].data, "bytes");

    // Without a name argument the upload is called page.jpg.
    service.reply("/extract.php", Reply{.body = R"({"text": "x"})"});
    call_ocr_api("b");
    EXPECT_EQ(service.last_request().parts[0].file_name, "page.jpg");

    use_service_url(test::FakeService::refused_base_url());
    EXPECT_EQ(call_ocr_api("b"), "No internet connection. Please connect and try again.");
    use_service_url(std::nullopt);
    EXPECT_EQ(call_ocr_api("b"), "No internet connection. Please connect and try again.");
}

TEST_F(OcrRequests, PageTextOutcomes) {
    struct Case {
        Reply reply;
        std::string expected;
    };
    // Unlike call_ocr_api, this call keeps the blanks around the text. A no-break space (U+00A0)
    // still counts as blank when deciding that a page has no text.
    const Case cases[] = {
        {Reply{.body = R"({"text": "  Page one \n"})"}, "  Page one \n"},
        {Reply{.body = R"({"text": "\u00a0 \n"})"}, OCR_NO_TEXT},
        {Reply{.body = R"({})"}, OCR_NO_TEXT},
        {Reply{.status = 500}, "OCR Error: HTTP 500"},
        {Reply{.status = 403}, "OCR Error: HTTP 403"},
        {Reply{.body = "not json", .content_type = "text/plain"},
         "[Lumora] Something went wrong during OCR processing."},
        {test::slow_reply(), "[Lumora] The OCR request timed out. Please try again."},
    };
    for (const auto& c : cases) {
        service.reply("/extract.php", c.reply);
        EXPECT_EQ(ocr_page_text(std::string("jpeg")), c.expected) << c.reply.body;
    }
    EXPECT_EQ(service.last_request().parts[0].file_name, "page.jpg");
    EXPECT_EQ(ocr_page_text(std::nullopt), OCR_IMAGE_ERROR);

    test::DroppingService dropping;
    use_service_url(dropping.base_url());
    EXPECT_EQ(ocr_page_text(std::string("jpeg")),
              "[Lumora] No internet connection. Please connect and try again.");
}

TEST_F(OcrRequests, CancelAbandonsThePageUploadWithin200ms) {
    service.reply("/extract.php", Reply{.body = R"({"text": "late"})", .delay = 10s});
    auto cancel = make_cancel_flag();
    // The reply is held back for 10 s and the cancel comes after 300 ms, so an early return can
    // only come from the flag.
    test::DelayedCancel canceller(*cancel, 300ms);
    const std::string text = ocr_page_text(std::string(500000, 'j'), cancel.get());
    // Taken straight after the call, so that the checks below do not count towards the 200 ms.
    const auto returned_at = std::chrono::steady_clock::now();
    EXPECT_EQ(text, OCR_CANCELLED);
    EXPECT_LT(returned_at - canceller.cancelled_at(), 200ms);
}

}  // namespace
}  // namespace lumora
