#pragma once
#include <optional>
#include <string>

#include "core/net/http_client.h"
#include "core/util/cancel_flag.h"

namespace lumora {

inline constexpr net::Timeout OCR_TIMEOUT = std::chrono::seconds(60);

// Synchronous OCR of image bytes: POST to OCR_API_URL, multipart with the one
// file part "file" (content type always image/jpeg, whatever the bytes are).
// Returns the recognised text, trimmed, or a user-facing message ("No text
// detected in the image.", "OCR failed. Please try again later.", ...).
// Blocks; never throws.
std::string call_ocr_api(const std::string& file_bytes, const std::string& file_name = "page.jpg");

// Texts of a page whose OCR did not give text. They become the page's text.
inline constexpr const char* OCR_IMAGE_ERROR = "[Lumora] Error: Unable to generate image for OCR.";
inline constexpr const char* OCR_NO_TEXT = "[Lumora] No text detected by OCR.";
inline constexpr const char* OCR_CANCELLED = "OCR Error: Scan was cancelled by user.";

// The OCR of one document page as its page text: sends the page image
// ("page.jpg", 60 s time-out) while watching `cancel` every 0.1 s; a set
// flag abandons the upload and gives OCR_CANCELLED. `page_jpeg` nullopt (the
// image could not be made) gives OCR_IMAGE_ERROR. Status 200 gives the
// "text" member untrimmed (blank: OCR_NO_TEXT); another status "OCR Error:
// HTTP " + status; a failed request the "[Lumora] ..." text of its class.
// Blocks; never throws.
std::string ocr_page_text(const std::optional<std::string>& page_jpeg,
                          const CancelFlag* cancel = nullptr);

}  // namespace lumora
