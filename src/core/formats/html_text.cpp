#include "core/formats/html_text.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "core/formats/paging.h"
#include "core/formats/zip_archive.h"
#include "core/util/unicode.h"

namespace lumora {

namespace {

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

std::string lower_tag_name(std::string_view html, size_t at) {
    std::string name;
    while (at < html.size() && is_name_char(html[at]) && name.size() < 16) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[at++])));
    }
    return name;
}

// Elements that never nest or that authors commonly leave unclosed.
bool never_deepens(const std::string& tag) {
    static const char* const kTags[] = {
        "area",   "base",  "br",  "col", "embed", "hr", "img", "input", "link",   "meta", "param",
        "source", "track", "wbr", "p",   "li",    "td", "tr",  "th",    "option", "dt",   "dd"};
    for (const char* t : kTags) {
        if (tag == t)
            return true;
    }
    return false;
}

// An upper estimate of the element nesting depth, from the tags alone.
size_t rough_nesting_depth(std::string_view html) {
    size_t depth = 0, deepest = 0;
    for (size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i + 1)) {
        if (i + 1 >= html.size())
            break;
        if (html[i + 1] == '/') {
            if (depth)
                --depth;
            continue;
        }
        const std::string tag = lower_tag_name(html, i + 1);
        if (tag.empty() || never_deepens(tag))
            continue;
        const size_t end = html.find('>', i);
        if (end != std::string_view::npos && end > i && html[end - 1] == '/')
            continue;
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// The HTML parser's tree building costs time proportional to the depth for
// every element, so pathologically deep documents would take minutes. Past
// this depth the text is taken by the tag scanner below instead.
constexpr size_t kMaxTreeDepth = 20000;

void append_decoded(std::string_view text, std::string& out) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"}};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const long cp =
                std::strtol(std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
            if (cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                out += to_utf8(std::u32string(1, static_cast<char32_t>(cp)));
                done = true;
            }
        } else {
            for (const auto& [n, v] : kNamed) {
                if (name == n) {
                    out += v;
                    done = true;
                }
            }
        }
        if (done) {
            i = semi;
        } else {
            out += '&';
        }
    }
}

// Text pieces between tags, script, style and comment contents skipped.
std::string scan_text_pieces(std::string_view html) {
    std::string text;
    bool first = true;
    size_t i = 0;
    while (i < html.size()) {
        const size_t lt = html.find('<', i);
        const size_t stop = lt == std::string_view::npos ? html.size() : lt;
        if (stop > i) {
            if (!first)
                text += '\n';
            append_decoded(html.substr(i, stop - i), text);
            first = false;
        }
        if (lt == std::string_view::npos)
            break;
        if (html.substr(lt, 4) == "<!--") {
            const size_t end = html.find("-->", lt + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        const std::string tag = lower_tag_name(html, lt + 1);
        const size_t gt = html.find('>', lt);
        i = gt == std::string_view::npos ? html.size() : gt + 1;
        if (tag == "script" || tag == "style" || tag == "template") {
            size_t close = i;
            for (;;) {
                close = html.find("</", close);
                if (close == std::string_view::npos || lower_tag_name(html, close + 2) == tag)
                    break;
                close += 2;
            }
            const size_t end = close == std::string_view::npos ? close : html.find('>', close);
            i = end == std::string_view::npos ? html.size() : end + 1;
        }
    }
    return text;
}

}  // namespace

std::string html_to_text(std::string_view html) {
    if (rough_nesting_depth(html) > kMaxTreeDepth) {
        return collapse_breaks_and_blanks(scan_text_pieces(html));
    }
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the error list is never read; keeping it costs time
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!output)
        throw FormatError("HTML parser failed");
    std::string text;
    bool first = true;
    std::vector<const GumboNode*> stack{output->document};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                if (!first)
                    text += '\n';
                text += node->v.text.text;
                first = false;
                break;
            case GUMBO_NODE_DOCUMENT:
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboVector* children = nullptr;
                if (node->type == GUMBO_NODE_DOCUMENT) {
                    children = &node->v.document.children;
                } else {
                    const GumboTag tag = node->v.element.tag;
                    if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE ||
                        tag == GUMBO_TAG_TEMPLATE || node->type == GUMBO_NODE_TEMPLATE) {
                        break;
                    }
                    children = &node->v.element.children;
                }
                for (unsigned i = children->length; i > 0; --i) {
                    stack.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
                }
                break;
            }
            case GUMBO_NODE_COMMENT:
                break;
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return collapse_breaks_and_blanks(text);
}

}  // namespace lumora
