#pragma once
#include <string>
#include <vector>

namespace lumora {

// A reader as the document model calls it: file path in, page texts out.
using PageReader = std::vector<std::string> (*)(const std::string& file_path);

// The reader that loads files of this lower-cased extension (".docx") into
// the document model, or nullptr when the document model has none (PDF and
// EPUB are read through MuPDF; unknown extensions open with no pages).
PageReader reader_for_extension(const std::string& extension);

// A reader function by its short name, as the question-and-answer tool calls
// them directly: docx, pptx, ppt, txt, html, epub, xlsx, excel, csv. nullptr
// for any other name.
PageReader reader_by_name(const std::string& name);
std::vector<std::string> reader_names();

}  // namespace lumora
