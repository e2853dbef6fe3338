/*
 * Passes presentations to the PPTX reader, first converting those whose extension is .ppt in any
 * letter case. A failed conversion becomes a one-page message, while OfficeSuiteMissing travels on
 * to the caller.
 */
#include "core/formats/office_convert.h"
#include "core/formats/paging.h"
#include "core/formats/readers.h"

namespace lumora {

std::vector<std::string> read_ppt_or_pptx_pages(const std::string& file_path) {
    if (lower_extension(file_path) != ".ppt")
        return read_pptx_pages(file_path);
    const PptConversion converted = convert_ppt_to_pptx(file_path);
    if (!converted.path)
        return {"Error converting PPT: " + converted.error};
    return read_pptx_pages(*converted.path);
}

}  // namespace lumora
