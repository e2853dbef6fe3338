#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace lumora::platform {

// Converts a PPT file to PPTX with LibreOffice headless ("soffice --headless
// --convert-to pptx"), run from an argument vector with a temporary profile
// of its own (so a running LibreOffice of the user is neither used nor
// disturbed) and a time-out, after which its process group is killed.
// Writes the result to `pptx_path`. Returns nullopt on success or the reason
// of the failure. Throws OfficeSuiteMissing when soffice is not on PATH.
// Blocks the calling thread.
std::optional<std::string> convert_with_libreoffice(const std::string& ppt_path,
                                                    const std::string& pptx_path,
                                                    std::chrono::seconds time_out);

// How long one conversion may take before it is abandoned.
inline constexpr std::chrono::seconds kLibreOfficeTimeOut{120};

// Installs convert_with_libreoffice (with kLibreOfficeTimeOut) as the core's
// PPT converter.
void install_libreoffice_converter();

}  // namespace lumora::platform
