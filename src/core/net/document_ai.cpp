/*
 * Prepares a document's text for the question-and-answer service and asks the service about it.
 * The three functions form a chain that the caller runs: the file is read into page texts, the
 * pages are joined and cleaned into one string, and that string is sent along with the question.
 * Failures of the request come back as ordinary strings, in the same place as an answer.
 */
#include "core/net/document_ai.h"

#include "core/constants.h"
#include "core/formats/read_pdf_file.h"
#include "core/formats/readers.h"
#include "core/net/failure_text.h"
#include "core/store/json_text.h"
#include "core/util/unicode.h"

#include <filesystem>

namespace lumora {
namespace {

const net::FailureTexts document_ai_texts{
    "Failed. Please try again later.",
    "No internet connection. Please connect and try again.",
    "The request timed out. Please try again.",
    "A network error occurred..",
    "Something went wrong while processing your request.",
};

// Indented by 4 spaces per level, every non-ASCII character escaped.
std::string indented(const Json& value) {
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    return value.dump(4, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

std::string call_document_ai(const std::string& question, const std::string& document_text) {
    try {
        Json message;
        message["role"] = "user";
        // The question and the document travel in a single user message, told apart only by these
        // two labels.
        message["content"] =
            "USER_QUESTION:\n" + question + "\n\nDOCUMENT_CONTEXT:\n" + document_text;
        Json body;
        body["messages"] = Json::array({message});
        body["max_tokens"] = 2500;
        net::HttpClient client;
        const auto r =
            client.post_raw(DOC_AI_URL(), to_json_text(body), "application/json", DOC_AI_TIMEOUT);
        if (!r.ok())
            return failure_text(r.failure, document_ai_texts);
        if (r.status != 200)
            return document_ai_texts.error_status;
        const auto value = parse_json_text(r.body);
        // A reply that is not JSON is itself the answer.
        if (!value)
            return r.body;
        // {"result": "Yes"} gives Yes without quotes, {"result": [1]} gives the list as indented
        // JSON, and an object without "result" is returned whole in that form.
        if (value->is_object()) {
            const auto it = value->find("result");
            if (it != value->end())
                return it->is_string() ? it->get<std::string>() : indented(*it);
        }
        return indented(*value);
    } catch (...) {
        return document_ai_texts.other;
    }
}

std::vector<std::string> read_document_for_questions(const std::string& file_path) {
    std::string ext = std::filesystem::path(file_path).extension().string();
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdf") {
        std::vector<std::string> pages;
        // Only the text of each pair is kept, so a page is identified by its position in the
        // result.
        for (auto& [number, text] : read_pdf_file(file_path))
            pages.push_back(std::move(text));
        return pages;
    }
    if (ext == ".doc" || ext == ".docx")
        return read_docx_pages(file_path);
    if (ext == ".pptx")
        return read_pptx_pages(file_path);
    if (ext == ".xls" || ext == ".xlsx")
        return read_xlsx_pages(file_path);
    if (ext == ".html" || ext == ".htm")
        return read_html_pages(file_path);
    if (ext == ".epub")
        return read_epub_pages(file_path);
    if (ext == ".txt")
        return read_txt_pages(file_path);
    return {"Unsupported file type."};
}

std::string prepare_doc_text(const std::vector<std::string>& pages) {
    std::string joined;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            joined += "\n\n";
        joined += pages[i];
    }
    std::string text = trim(joined);
    // After an erase the search resumes at the same index, where the following text has moved up.
    // For "<?xml a?>X" the end is found at 7, nine characters go and "X" remains. A declaration
    // that is never closed ends the loop and stays in the text.
    for (auto at = text.find("<?xml"); at != std::string::npos; at = text.find("<?xml", at)) {
        const auto end = text.find("?>", at + 5);
        if (end == std::string::npos)
            break;
        text.erase(at, end + 2 - at);
    }
    std::string without_epub;
    for (size_t i = 0; i < text.size(); ++i) {
        // Setting bit 0x20 folds ASCII case: 'E' (0x45) becomes 'e' (0x65). The length test comes
        // first and keeps the look-ahead inside the string.
        if (i + 4 <= text.size() && (text[i] | 0x20) == 'e' && (text[i + 1] | 0x20) == 'p' &&
            (text[i + 2] | 0x20) == 'u' && (text[i + 3] | 0x20) == 'b') {
            i += 3;
            continue;
        }
        without_epub += text[i];
    }
    // This runs after the removals because they can leave blanks side by side: "An EPUB file" has
    // become "An  file" and ends as "An file". A blank is written only when a later character
    // follows it, so none appears at either end.
    std::u32string collapsed;
    bool in_space = false;
    for (const char32_t c : to_u32(without_epub)) {
        if (is_unicode_space(c)) {
            in_space = true;
            continue;
        }
        if (in_space && !collapsed.empty())
            collapsed += U' ';
        in_space = false;
        collapsed += c;
    }
    return to_utf8(collapsed);
}

}  // namespace lumora
