#pragma once
#include <string>

namespace lumora {

// Absolute path of a program resource ("icons/open.png", "etc/trans_langs.json").
// Installed (and in the build tree, which has the same layout) the resources
// lie in <prefix>/share/lumora beside the program's bin/ folder; otherwise the
// path is joined to the current working directory. Never checks that the
// file exists. Never throws.
std::string resource_path(const std::string& relative_path);

// The document identity: lower-case hexadecimal SHA-256 of the file's bytes,
// read in blocks of 4096 bytes. Throws std::runtime_error when the file
// cannot be read (the caller reports it).
std::string fs_256(const std::string& file_path);

}  // namespace lumora
