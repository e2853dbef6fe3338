#pragma once
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <libxml/xpath.h>

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The namespaces of Office Open XML and EPUB packages that the readers query.
inline constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsP = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* kNsR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsRels =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kNsS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// One parsed XML document. Parsing never touches the network, loads no
// external DTD and expands no entities (a crafted part cannot pull in files
// or blow up in memory). Not shared between threads.
class XmlDoc {
  public:
    // Throws FormatError (zip_archive.h) when the text is not well-formed XML.
    explicit XmlDoc(std::string_view text);
    ~XmlDoc();
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;

    xmlNodePtr root() const;
    xmlDocPtr get() const { return doc_; }

  private:
    xmlDocPtr doc_ = nullptr;
};

// One XML document read in a single pass (libxml2's reader), for parts too
// large to hold as a whole tree: the caller expands the subtrees it wants and
// skips the rest, and each subtree is freed once the reader moves past it.
// Same parser options and limits as XmlDoc. Not shared between threads.
class XmlStream {
  public:
    // Throws FormatError when the reader cannot be made.
    explicit XmlStream(std::string_view text);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Moves to the next node in document order (into the current element);
    // false at the end. Throws FormatError when the text is not well-formed.
    bool read();
    // Moves past the current node and its subtree; as read() otherwise.
    bool skip();
    // The current node; its children are parsed only after expand().
    xmlNodePtr node() const;
    // The current node with its whole subtree, valid until the next move.
    // Throws FormatError when the subtree is not well-formed.
    xmlNodePtr expand();
    // Depth of the current node (the root element is 0).
    int depth() const;
    bool at_element_start() const;
    bool at_element_end() const;
    // An element written as <x/>, which gets no end node.
    bool at_empty_element() const;

  private:
    bool moved(int result);
    xmlTextReaderPtr reader_ = nullptr;
};

// The libxml2 parser options used for every untrusted XML part.
int safe_xml_options();

// Element helpers by namespace URI and local name (nullptr ns = any).
bool is_element(xmlNodePtr node, const char* ns, const char* local_name);
std::vector<xmlNodePtr> child_elements(xmlNodePtr node, const char* ns, const char* local_name);
xmlNodePtr first_child(xmlNodePtr node, const char* ns, const char* local_name);
// Attribute value by namespace URI (nullptr = no namespace) and name; "" if absent.
std::string attribute(xmlNodePtr node, const char* ns, const char* name);
bool has_attribute(xmlNodePtr node, const char* ns, const char* name);
// The concatenated text content of the node.
std::string node_text(xmlNodePtr node);

// A compiled XPath expression.
class XPathQuery {
  public:
    // Throws FormatError when the expression does not compile.
    explicit XPathQuery(const char* expression);
    ~XPathQuery();
    XPathQuery(const XPathQuery&) = delete;
    XPathQuery& operator=(const XPathQuery&) = delete;
    xmlXPathCompExprPtr get() const { return expr_; }

  private:
    xmlXPathCompExprPtr expr_ = nullptr;
};

// Evaluates compiled queries relative to a context node of one document, with
// the prefixes w, a, p and r registered.
class XPathEvaluator {
  public:
    explicit XPathEvaluator(const XmlDoc& doc);
    ~XPathEvaluator();
    XPathEvaluator(const XPathEvaluator&) = delete;
    XPathEvaluator& operator=(const XPathEvaluator&) = delete;
    // The nodes matched from `context`, in document order.
    std::vector<xmlNodePtr> nodes(const XPathQuery& query, xmlNodePtr context);
    bool matches(const XPathQuery& query, xmlNodePtr context);

  private:
    xmlXPathContextPtr ctx_ = nullptr;
};

}  // namespace lumora
