#pragma once
#include <string>
#include <vector>

#include "core/net/http_client.h"

namespace lumora {

inline constexpr net::Timeout DOC_AI_TIMEOUT = std::chrono::seconds(30);

// Asks the document question-and-answer service (DOC_AI_URL) about the whole
// document text, in one request of any length. Returns the answer, or the
// user-facing error text, which the caller cannot tell apart. Blocks (call
// it from a background thread); never throws.
std::string call_document_ai(const std::string& question, const std::string& document_text);

// The page texts of a file as the question-and-answer tool reads an uploaded
// one, by extension: PDF read_pdf_file (OCR of pages without text), DOC and
// DOCX, PPTX, XLS and XLSX, HTML and HTM, EPUB, TXT through their readers;
// anything else the one page "Unsupported file type.". Blocks; may throw
// only what the readers let through.
std::vector<std::string> read_document_for_questions(const std::string& file_path);

// The text the tool sends for those pages: joined with "\n\n", trimmed, XML
// declarations ("<?xml" to the next "?>") and every "EPUB" in any case
// removed, runs of whitespace collapsed to one blank, trimmed. Never throws.
std::string prepare_doc_text(const std::vector<std::string>& pages);

}  // namespace lumora
