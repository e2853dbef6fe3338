#include "core/formats/html_text.h"

#include <gumbo.h>

#include <vector>

#include "core/formats/paging.h"
#include "core/formats/zip_archive.h"

namespace lumora {

std::string html_to_text(std::string_view html) {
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
