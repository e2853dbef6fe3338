#pragma once
#include <string>
#include <vector>

namespace lumora {

// The CSV half of read_excel_or_csv_pages: records as lines of fields joined
// by ", ", in groups of `lines_per_page`, pages neither trimmed nor dropped.
// Never throws; failures give the CSV error page.
std::vector<std::string> read_csv_pages(const std::string& file_path, int lines_per_page);

}  // namespace lumora
