/*
 * Loads the relationships of one package part into a map keyed by id, with targets already
 * resolved against that part.
 */
#include "core/formats/ooxml_rels.h"

#include "core/formats/xml_doc.h"

namespace lumora {

std::map<std::string, Relationship> read_relationships(const ZipArchive& archive,
                                                       const std::string& part) {
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    std::map<std::string, Relationship> rels;
    // For ppt/presentation.xml this asks for ppt/_rels/presentation.xml.rels; a part without a
    // folder looks in _rels/ at the root.
    const auto xml = archive.read(folder + "_rels/" + name + ".rels");
    if (!xml)
        return rels;
    XmlDoc doc(*xml);
    for (xmlNodePtr r : child_elements(doc.root(), kNsRels, "Relationship")) {
        // If an id occurs twice, the later entry replaces the earlier one.
        rels[attribute(r, nullptr, "Id")] = {
            attribute(r, nullptr, "Type"),
            resolve_part_path(part, attribute(r, nullptr, "Target"))};
    }
    return rels;
}

}  // namespace lumora
