#pragma once
#include <map>
#include <string>

#include "core/formats/zip_archive.h"

namespace lumora {

// A package part's relationships: id -> {type, resolved part path}. A part
// without a relationships part has none. Throws FormatError on malformed XML.
struct Relationship {
    std::string type;
    std::string target;
};
std::map<std::string, Relationship> read_relationships(const ZipArchive& archive,
                                                       const std::string& part);

}  // namespace lumora
