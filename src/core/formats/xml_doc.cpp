/*
 * Wraps libxml2 in owning classes and small helpers that cope with null nodes. XmlDoc holds a
 * whole tree, XmlStream walks a document node by node, and XPathQuery and XPathEvaluator select
 * nodes from a tree. Both parsers take their options from safe_xml_options, and failures to parse
 * are thrown as FormatError. Node pointers handed out are borrowed: they belong to the document or
 * the reader and must not be used after it is gone.
 */
#include "core/formats/xml_doc.h"

#include <libxml/parser.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <memory>

#include "core/formats/zip_archive.h"

namespace lumora {

namespace {

// No part of a document may make the parser read another file or URL.
xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

}  // namespace

int safe_xml_options() {
    // The static runs its initializer once, even with several threads. The loader it installs is
    // global to libxml2, so it affects every parse in the process. Since the options are an
    // argument of the parse call, the loader is in place before parsing starts.
    static const bool loader_installed = [] {
        xmlSetExternalEntityLoader(refuse_external_entity);
        return true;
    }();
    (void)loader_installed;
    // No XML_PARSE_NOENT (entities stay references), no DTD loading, no
    // network; no XML_PARSE_HUGE, so libxml2's size and depth limits hold.
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
}

XmlDoc::XmlDoc(std::string_view text) {
    doc_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                         safe_xml_options());
    if (!doc_ || !xmlDocGetRootElement(doc_)) {
        // A constructor that throws does not get its destructor run, so the document has to be
        // freed here.
        if (doc_)
            xmlFreeDoc(doc_);
        doc_ = nullptr;
        throw FormatError("malformed XML");
    }
}

XmlDoc::~XmlDoc() {
    if (doc_)
        xmlFreeDoc(doc_);
}

xmlNodePtr XmlDoc::root() const {
    return xmlDocGetRootElement(doc_);
}

XmlStream::XmlStream(std::string_view text) {
    reader_ = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                 safe_xml_options());
    if (!reader_)
        throw FormatError("out of memory");
}

XmlStream::~XmlStream() {
    xmlFreeTextReader(reader_);
}

// Translates libxml2's result: 1 means a node was reached, 0 the end of the document, and a
// negative value an error, which is thrown so that it cannot pass for the end.
bool XmlStream::moved(int result) {
    if (result < 0)
        throw FormatError("malformed XML");
    return result == 1;
}

bool XmlStream::read() {
    return moved(xmlTextReaderRead(reader_));
}

// Moves past the whole subtree of the current node, where read would step into its children.
bool XmlStream::skip() {
    return moved(xmlTextReaderNext(reader_));
}

xmlNodePtr XmlStream::node() const {
    return xmlTextReaderCurrentNode(reader_);
}

// Loads the current node's subtree into memory. The result belongs to the reader and holds only
// until the next read or skip.
xmlNodePtr XmlStream::expand() {
    xmlNodePtr expanded = xmlTextReaderExpand(reader_);
    if (!expanded)
        throw FormatError("malformed XML");
    return expanded;
}

int XmlStream::depth() const {
    return xmlTextReaderDepth(reader_);
}

bool XmlStream::at_element_start() const {
    return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT;
}

bool XmlStream::at_element_end() const {
    return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_END_ELEMENT;
}

bool XmlStream::at_empty_element() const {
    // The call returns -1 on error, which a plain conversion to bool would take for true.
    return xmlTextReaderIsEmptyElement(reader_) == 1;
}

// A null ns or local_name matches anything. When ns is given, an element without a namespace does
// not match.
bool is_element(xmlNodePtr node, const char* ns, const char* local_name) {
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    // The C library's comparison: namespace URIs are long and asked often.
    if (local_name && std::strcmp(reinterpret_cast<const char*>(node->name), local_name) != 0)
        return false;
    if (ns && (!node->ns || !node->ns->href ||
               std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) != 0))
        return false;
    return true;
}

// Looks at direct children only. A null node gives an empty list, so calls can be nested around
// first_child without a check.
std::vector<xmlNodePtr> child_elements(xmlNodePtr node, const char* ns, const char* local_name) {
    std::vector<xmlNodePtr> out;
    if (!node)
        return out;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (is_element(c, ns, local_name))
            out.push_back(c);
    }
    return out;
}

xmlNodePtr first_child(xmlNodePtr node, const char* ns, const char* local_name) {
    if (!node)
        return nullptr;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (is_element(c, ns, local_name))
            return c;
    }
    return nullptr;
}

// A missing attribute and an empty one both give an empty string; has_attribute tells them apart.
// With a null ns, only an attribute without a namespace is found.
std::string attribute(xmlNodePtr node, const char* ns, const char* name) {
    if (!node)
        return {};
    xmlChar* value =
        ns ? xmlGetNsProp(node, BAD_CAST name, BAD_CAST ns) : xmlGetNoNsProp(node, BAD_CAST name);
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool has_attribute(xmlNodePtr node, const char* ns, const char* name) {
    return node && (ns ? xmlHasNsProp(node, BAD_CAST name, BAD_CAST ns)
                       : xmlHasNsProp(node, BAD_CAST name, nullptr)) != nullptr;
}

std::string node_text(xmlNodePtr node) {
    if (!node)
        return {};
    // Joins the text of all descendants; libxml2 allocates the result, so it is copied and then
    // released with xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    if (!content)
        return {};
    std::string out(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return out;
}

XPathQuery::XPathQuery(const char* expression) {
    // Compiled once here, so the same query can be evaluated on many nodes without parsing the
    // expression again.
    expr_ = xmlXPathCompile(BAD_CAST expression);
    if (!expr_)
        throw FormatError(std::string("bad XPath ") + expression);
}

XPathQuery::~XPathQuery() {
    if (expr_)
        xmlXPathFreeCompExpr(expr_);
}

XPathEvaluator::XPathEvaluator(const XmlDoc& doc) {
    ctx_ = xmlXPathNewContext(doc.get());
    if (!ctx_)
        throw FormatError("out of memory");
    // Queries can use only the prefixes registered here, whatever prefixes the document itself
    // declares.
    xmlXPathRegisterNs(ctx_, BAD_CAST "w", BAD_CAST kNsW);
    xmlXPathRegisterNs(ctx_, BAD_CAST "a", BAD_CAST kNsA);
    xmlXPathRegisterNs(ctx_, BAD_CAST "p", BAD_CAST kNsP);
    xmlXPathRegisterNs(ctx_, BAD_CAST "r", BAD_CAST kNsR);
}

XPathEvaluator::~XPathEvaluator() {
    xmlXPathFreeContext(ctx_);
}

std::vector<xmlNodePtr> XPathEvaluator::nodes(const XPathQuery& query, xmlNodePtr context) {
    // Relative expressions start from this node. Setting it changes the shared context, so one
    // evaluator must not be used by two threads at once.
    ctx_->node = context;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathCompiledEval(query.get(), ctx_), xmlXPathFreeObject);
    std::vector<xmlNodePtr> out;
    // A failed evaluation, or an expression that yields a number, string or boolean, gives an
    // empty list, so matches returns false for it.
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
        return out;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        // Freeing the result releases the set but not its nodes, so these pointers stay valid as
        // long as the document.
        out.push_back(result->nodesetval->nodeTab[i]);
    }
    return out;
}

bool XPathEvaluator::matches(const XPathQuery& query, xmlNodePtr context) {
    return !nodes(query, context).empty();
}

}  // namespace lumora
