#pragma once
#include <string>
#include <vector>

// The format readers: each turns a file into its list of page texts (page 1
// first). Failures never escape as exceptions: a reader returns a one-page
// list holding its fixed error text, and a file with no text gives a one-page
// list holding its fixed "nothing found" text. The one exception is the PPT
// conversion when no office suite is installed (see office_convert.h), which
// fails the caller as opening the document would.
//
// Readers keep no state and block on the calling thread; any thread may call
// them. Line-based readers cut their text into pages of `lines_per_page` lines.

namespace lumora {

std::vector<std::string> read_docx_pages(const std::string& file_path);
std::vector<std::string> read_pptx_pages(const std::string& file_path);
// ".ppt" (any case) is converted with convert_ppt_to_pptx first; anything
// else is read as PPTX. Throws OfficeSuiteMissing when no converter runs.
std::vector<std::string> read_ppt_or_pptx_pages(const std::string& file_path);
std::vector<std::string> read_txt_pages(const std::string& file_path, int lines_per_page = 50);
std::vector<std::string> read_html_pages(const std::string& file_path, int lines_per_page = 50);
std::vector<std::string> read_epub_pages(const std::string& file_path);
// ".csv" (any case) is read as comma-separated values, anything else as an
// XLSX workbook.
std::vector<std::string> read_excel_or_csv_pages(const std::string& file_path,
                                                 int lines_per_page = 50);
std::vector<std::string> read_xlsx_pages(const std::string& file_path, int lines_per_page = 50);

// The image-page text file's separator between the OCR texts of pictures.
inline constexpr const char* kImagePageMarker = "===LUMORA_IMAGE_PAGE===";
// The line the DOCX reader puts after a paragraph holding a column break.
inline constexpr const char* kColumnBreakMarker = "[[COLUMN_BREAK]]";

}  // namespace lumora
