// Whole-document text operations of DocumentHandler: search, links, numbers.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

#include "core/document/document_handler.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

// Every non-overlapping match of the pattern, in text order. ICU's
// expressions give \d, \S and \b their Unicode meaning.
std::vector<std::string> find_all(const char* pattern, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    static thread_local std::map<const char*, std::unique_ptr<icu::RegexPattern>> compiled;
    // The key is the pointer, not the characters, which works because both callers pass string
    // literals. A failed compile leaves a null entry, so the next call tries again.
    auto& p = compiled[pattern];
    if (!p) {
        p.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
        if (U_FAILURE(status)) {
            p.reset();
            return {};
        }
    }
    // The matcher refers to this string instead of copying it, so the string must outlive the
    // matcher.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(p->matcher(input, status));
    std::vector<std::string> out;
    if (U_FAILURE(status))
        return out;
    while (matcher->find(status) && U_SUCCESS(status)) {
        std::string match;
        matcher->group(status).toUTF8String(match);
        out.push_back(std::move(match));
    }
    return out;
}

}  // namespace

std::string DocumentHandler::joined_text() {
    std::string joined;
    bool first = true;
    for (const auto& line : get_full_text_lines(true)) {
        // The flag, not joined.empty(), decides on the separator, so a blank first line still gets
        // its newline: "" and "a" give "\na".
        if (!first)
            joined += '\n';
        joined += line;
        first = false;
    }
    return joined;
}

std::vector<SearchResult> DocumentHandler::search(const std::string& query) {
    ensure_all_pages_loaded();
    const std::u32string needle = to_lower(to_u32(query));
    const long query_length = static_cast<long>(to_u32(query).size());
    std::vector<SearchResult> results;
    for (int page = 1; page <= total_pages; ++page) {
        const auto t = text_content.find(page);
        if (t == text_content.end())
            continue;
        const auto lines = split_lines(t->second);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::u32string line = to_u32(lines[i]);
            // Both sides are lower-cased, and only the first hit counts, so a line yields at most
            // one result however often the query occurs in it.
            const size_t at = to_lower(line).find(needle);
            if (at == std::u32string::npos)
                continue;
            const long pos = static_cast<long>(at);
            const long len = static_cast<long>(line.size());
            // Up to 20 code points of context on either side, cut at the line's ends. In a line of
            // 60, a hit at 50 with a query of 4 gives start 30 and end 60; a hit at 5 gives 0 and
            // 29. The position stored below counts from the line's start, not the snippet's.
            const long start = std::max(0L, pos - 20);
            const long end = std::min(len, pos + query_length + 20);
            results.push_back(
                {page, static_cast<int>(i),
                 to_utf8(std::u32string_view(line).substr(
                     static_cast<size_t>(start), static_cast<size_t>(std::max(0L, end - start)))),
                 static_cast<int>(pos), static_cast<int>(query_length)});
        }
    }
    return results;
}

std::vector<std::string> DocumentHandler::extract_links() {
    std::vector<std::string> links = find_all(R"((https?://\S+|www\.\S+))", joined_text());
    for (auto& link : links) {
        // \S+ also takes in the punctuation that closes a sentence, so it comes off one character
        // at a time: "page.;" becomes "page". Closing brackets and quotes stay.
        while (!link.empty() &&
               std::string_view(".,;:").find(link.back()) != std::string_view::npos) {
            link.pop_back();
        }
    }
    return links;
}

std::vector<std::string> DocumentHandler::extract_numbers() {
    // The comma is optional, so "1234567" matches whole, as 1, 234 and 567 after backtracking.
    return find_all(R"(\b-?\d{1,3}(?:,?\d{3})*(?:\.\d+)?\b)", joined_text());
}

}  // namespace lumora
