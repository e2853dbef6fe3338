#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumora {

// No office suite can be started to convert a presentation. Unlike the
// conversion's own failures this is not turned into a page: it fails the
// opening of the document.
struct OfficeSuiteMissing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Converts the presentation at `ppt_path` into a PPTX file at `pptx_path`
// (which the caller has chosen and which may exist as an empty placeholder
// to be overwritten). Returns nullopt on success or a short description of
// the failure. Throws OfficeSuiteMissing when no office suite is installed.
// Runs on the calling thread and blocks until done or timed out.
using PptConverter = std::function<std::optional<std::string>(const std::string& ppt_path,
                                                              const std::string& pptx_path)>;

// Installs the converter used by convert_ppt_to_pptx (the platform layer
// installs its office-suite adapter at start-up; tests install fakes). Call
// before any document is opened; not synchronised with running conversions.
void set_ppt_converter(PptConverter converter);

// The result of convert_ppt_to_pptx: the converted file's path, or an error text.
struct PptConversion {
    std::optional<std::string> path;
    std::string error;
};

// Converts a.ppt into a.pptx beside it when no such file exists, else into a
// new file in the system's temporary folder (an existing a.pptx is never
// touched). The converted file stays after reading. A failed conversion gives
// the error text "Error converting PPT to PPTX. Please Check your internet
// connection.". Throws OfficeSuiteMissing when no converter is installed or
// the installed one finds no office suite. Any thread.
PptConversion convert_ppt_to_pptx(const std::string& ppt_path);

}  // namespace lumora
