// Service subcommands: the online requests against the configured service
// (LUMORA_SERVICE_URL or service.conf). Text results go to standard output
// as plain text, the dictionary's as JSON; log lines go to standard error.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "command.h"
#include "core/net/api_client.h"
#include "core/net/document_ai.h"
#include "core/ocr/ocr_api.h"
#include "document_output.h"

namespace lumora::cli {
namespace {

void print_text(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Ctrl+C during a scan cancels it like the scan dialog's Cancel button: the
// page being sent is abandoned and what was scanned is still stored.
CancelFlag scan_stop;
// A signal handler is given only the signal number, so it reaches the flag through namespace
// scope. scan_command passes the same flag to the scan and reads it afterwards to choose the exit
// status.
void on_interrupt(int) {
    scan_stop.set();
}

// "current", "FIRST-LAST" or nothing (the whole document).
bool parse_scan_range(const std::string& arg, std::string& type,
                      std::optional<std::pair<int, int>>& range) {
    if (arg == "current") {
        type = "current";
        return true;
    }
    const auto dash = arg.find('-');
    if (dash == std::string::npos)
        return false;
    try {
        size_t used_first = 0, used_last = 0;
        // stoi throws on a missing or too large number, which the catch turns into false: "-5" has
        // its dash at 0, so the first part is empty and is rejected.
        const int first = std::stoi(arg.substr(0, dash), &used_first);
        const int last = std::stoi(arg.substr(dash + 1), &used_last);
        // stoi stops quietly at the first character that is not a digit, so the used counts must
        // cover each part entirely. "3-7" gives 1 and 1 and passes; "3-7x" uses 1 of 2 characters
        // and fails. "3--7" fails because the last page reads as -7.
        if (used_first != dash || used_last != arg.size() - dash - 1 || first < 1 || last < first) {
            return false;
        }
        type = "partial";
        range = std::make_pair(first, last);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

const CommandRegistrar ocr_command({
    "ocr",
    "IMAGE",
    "the text the OCR service recognises in a picture",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("ocr");
        std::ifstream in(args[0], std::ios::binary);
        std::string bytes;
        // On some platforms a directory can be opened as a stream, so the file type is checked as
        // well as the stream.
        if (std::filesystem::is_regular_file(args[0]) && in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Reading through buffer iterators does not set the stream's end or fail bits, so a file
        // read to its end still passes this test. An empty file passes too and is sent as empty
        // bytes.
        if (!in || !std::filesystem::is_regular_file(args[0])) {
            std::fprintf(stderr, "Failed to open file: %s\n", args[0].c_str());
            return 1;
        }
        print_text(call_ocr_api(bytes, std::filesystem::path(args[0]).filename().string()));
        return 0;
    },
});

const CommandRegistrar scan_command({
    "scan",
    "FILE [current|FIRST-LAST]",
    "OCR of the document's pages (default: all), progress on stderr, then the pages",
    [](const std::vector<std::string>& args) {
        if (args.empty() || args.size() > 2)
            return usage_error("scan");
        // "full" stays in force when no second argument is given; parse_scan_range replaces it
        // otherwise.
        std::string type = "full";
        std::optional<std::pair<int, int>> range;
        if (args.size() == 2 && !parse_scan_range(args[1], type, range))
            return usage_error("scan");
        AppManager store;
        auto document = open_document(args[0], store);
        if (!document)
            return 1;
        // The handler is in place only around run_scan. Before and after it, Ctrl+C ends the
        // program in the default way, even while the pages are being printed.
        std::signal(SIGINT, on_interrupt);
        document->run_scan(
            type,
            [](int, int, const std::string& message) {
                std::fprintf(stderr, "%s\n", message.c_str());
            },
            &scan_stop, range);
        std::signal(SIGINT, SIG_DFL);
        // Printed after a cancelled scan as well, so the pages already recognised are not lost to
        // the caller.
        print_json(pages_json(*document, false));
        // 130 is the shell convention for a program ended by Ctrl+C: 128 plus SIGINT's number, 2.
        return scan_stop.is_set() ? 130 : 0;
    },
});

const CommandRegistrar define_command({
    "define",
    "WORD",
    "the dictionary's answer for a word, as JSON",
    [](const std::vector<std::string>& args) {
        if (args.size() != 1)
            return usage_error("define");
        const Json result = get_dictionary_definition(args[0]);
        print_json(result);
        // Only an object whose sole entry is "error" counts as a failure; an answer that carries
        // other entries beside it exits with 0. The JSON is printed in both cases.
        return result.is_object() && result.size() == 1 && result.contains("error") ? 1 : 0;
    },
});

const CommandRegistrar translate_command({
    "translate",
    "LANG TEXT",
    "the text translated into the language (a code such as hi)",
    [](const std::vector<std::string>& args) {
        if (args.size() != 2)
            return usage_error("translate");
        // The order is reversed here: "translate hi Hello" calls translate_text with "Hello" first
        // and "hi" second.
        const Json result = translate_text(args[1], args[0]);
        if (result.contains("translated")) {
            print_text(result["translated"].get<std::string>());
            return 0;
        }
        // The error text shares standard output with translations, so the exit status is what
        // tells them apart.
        print_text(result.value("error", std::string()));
        return 1;
    },
});

const CommandRegistrar ask_command({
    "ask",
    "FILE QUESTION",
    "the document question service's answer about the whole document",
    [](const std::vector<std::string>& args) {
        if (args.size() != 2)
            return usage_error("ask");
        std::string text;
        try {
            // The try covers only reading and preparing the document, so a failure in the later
            // request is not reported as a file that would not open.
            text = prepare_doc_text(read_document_for_questions(args[0]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Failed to open file: %s\n", e.what());
            return 1;
        }
        // Checked before the request, so no question is sent about a document without text.
        if (text.empty()) {
            std::fprintf(stderr, "No content extracted from the uploaded document.\n");
            return 1;
        }
        print_text(call_document_ai(args[1], text));
        return 0;
    },
});

}  // namespace
}  // namespace lumora::cli
