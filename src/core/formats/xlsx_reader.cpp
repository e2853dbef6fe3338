/*
 * Turns an XLSX workbook into plain text, one tab-separated line per row under a heading for each
 * worksheet, and cuts that text into pages. The shared strings, the date styles and the date
 * system are loaded first into a Workbook, because cells refer to them by index and are resolved
 * while the sheet is being streamed. SheetRows then parses each worksheet and appends its rows to
 * one common string. Errors travel as exceptions up to read_workbook, which replaces the whole
 * result with a fixed error page, so a half-read workbook is not returned.
 */
#include <libxml/parserInternals.h>
#include <libxml/xmlreader.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>

#include "core/formats/csv_pages.h"
#include "core/formats/ooxml_rels.h"
#include "core/formats/paging.h"
#include "core/formats/readers.h"
#include "core/formats/xml_doc.h"
#include "core/formats/zip_archive.h"

namespace lumora {
namespace {

using Reader = std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)>;

Reader open_reader(const std::string& xml) {
    Reader reader(xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                     safe_xml_options()),
                  xmlFreeTextReader);
    if (!reader)
        throw FormatError("cannot read XML");
    return reader;
}

// Advances to the next node; throws on malformed XML.
bool next(xmlTextReaderPtr r) {
    const int rc = xmlTextReaderRead(r);
    if (rc < 0)
        throw FormatError("malformed XML");
    return rc == 1;
}

// Compares the local name only, so a prefix such as "x:" on the elements makes no difference.
bool is_start(xmlTextReaderPtr r, const char* local_name) {
    return xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT &&
           xmlStrEqual(xmlTextReaderConstLocalName(r), BAD_CAST local_name);
}

bool is_end(xmlTextReaderPtr r, const char* local_name) {
    return xmlTextReaderNodeType(r) == XML_READER_TYPE_END_ELEMENT &&
           xmlStrEqual(xmlTextReaderConstLocalName(r), BAD_CAST local_name);
}

// Whitespace nodes count as text, so that a run holding just a space between two words is kept.
bool is_text_node(xmlTextReaderPtr r) {
    const int t = xmlTextReaderNodeType(r);
    return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA ||
           t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || t == XML_READER_TYPE_WHITESPACE;
}

// Text of the <t> elements inside the current element (a shared string item
// or an inline string), phonetic runs left out. Leaves the reader on its end.
std::string string_item_text(xmlTextReaderPtr r, const char* end_name) {
    std::string out;
    // An empty element such as <si/> has no end node in the reader, so the loop below would run on
    // into the next item and swallow its text.
    if (xmlTextReaderIsEmptyElement(r))
        return out;
    bool in_t = false;
    int phonetic = 0;
    while (next(r)) {
        // The same holds for an empty <rPh/>: counting it would leave the depth above zero and
        // suppress the rest of the item's text.
        if (is_start(r, "rPh") && !xmlTextReaderIsEmptyElement(r))
            ++phonetic;
        else if (is_end(r, "rPh"))
            --phonetic;
        else if (is_start(r, "t") && !xmlTextReaderIsEmptyElement(r))
            in_t = true;
        else if (is_end(r, "t"))
            in_t = false;
        else if (in_t && phonetic == 0 && is_text_node(r)) {
            out += reinterpret_cast<const char*>(xmlTextReaderConstValue(r));
        } else if (is_end(r, end_name)) {
            break;
        }
    }
    return out;
}

std::vector<std::string> read_shared_strings(const ZipArchive& archive, const std::string& part) {
    std::vector<std::string> strings;
    // A workbook without this part gives an empty list, and cells that point into it then come out
    // empty.
    const auto xml = archive.read(part);
    if (!xml)
        return strings;
    Reader r = open_reader(*xml);
    while (next(r.get())) {
        // Every item gets an entry, even an empty one, since cells address the strings by
        // position: dropping one would shift all later indices.
        if (is_start(r.get(), "si"))
            strings.push_back(string_item_text(r.get(), "si"));
    }
    return strings;
}

// Whether a number format shows dates or times: any of d m y h s outside
// quoted text, escapes and bracketed sections (colours, conditions, locales).
bool is_date_format_code(const std::string& code) {
    // Letters in these sections are not date codes. "[Red]0.00" shrinks to "0.00" and is a number;
    // left in place, the "d" of "Red" would make it a date. "yyyy\-mm\-dd" shrinks to "yyyymmdd"
    // and still counts as a date.
    static const std::regex strip(R"(\[[^\]]*\]|"[^"]*"|\\.|_.|\*.)");
    const std::string bare = std::regex_replace(code, strip, "");
    if (bare.find("General") != std::string::npos)
        return false;
    static const std::regex date_chars("[dmyhsDMYHS]");
    return std::regex_search(bare, date_chars);
}

// Used for an id that the stylesheet does not define itself, when the id alone must decide. Both
// ends of each range are included, so 22 is a date format and 23 is not.
bool is_builtin_date_format(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// For each cell style index: does it format numbers as dates?
std::vector<bool> read_date_styles(const ZipArchive& archive, const std::string& part) {
    std::vector<bool> date_styles;
    const auto xml = archive.read(part);
    if (!xml)
        return date_styles;
    XmlDoc doc(*xml);
    std::map<int, bool> custom;
    // If numFmts is missing, first_child gives null and child_elements turns that into an empty
    // list, so no separate check is needed.
    for (xmlNodePtr f : child_elements(first_child(doc.root(), kNsS, "numFmts"), kNsS, "numFmt")) {
        custom[std::atoi(attribute(f, nullptr, "numFmtId").c_str())] =
            is_date_format_code(attribute(f, nullptr, "formatCode"));
    }
    for (xmlNodePtr xf : child_elements(first_child(doc.root(), kNsS, "cellXfs"), kNsS, "xf")) {
        const int id = std::atoi(attribute(xf, nullptr, "numFmtId").c_str());
        const auto c = custom.find(id);
        // Exactly one entry per xf, in document order, because a cell's style attribute is a
        // position in this list. A format defined in the file takes precedence over the built-in
        // meaning of its id.
        date_styles.push_back(c != custom.end() ? c->second : is_builtin_date_format(id));
    }
    return date_styles;
}

// Rewrites a stored number in its simplest form: "5.0" becomes "5" and "0.10000000000000001"
// becomes "0.1". Text that does not start with a finite number is returned unchanged.
std::string format_number(const std::string& raw) {
    double v = 0;
    const auto res = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    if (res.ec != std::errc() || !std::isfinite(v))
        return raw;
    // The size limit keeps the cast within the range of long long; larger whole numbers take the
    // path below and may come out with an exponent, such as "1e+16".
    if (v == std::floor(v) && std::fabs(v) < 1e16) {
        return std::to_string(static_cast<long long>(v));
    }
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // which fits easily in the buffer.
    const auto out = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, out.ptr);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(long long z, int& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 0000-03-01. Years counted from March put the leap day last, so it does not
    // disturb the month arithmetic. For z = 0 this gives 719468, which is era 4 and day 135080 of
    // that era.
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to make the era round
    // down.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The terms take out the leap days before dividing by 365. Day 135080 gives (135080 - 92 + 3 -
    // 0) / 365 = 369, hence the March-based year 1969.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and 153 is the length of five months from March on. In the
    // example the day of the year is 306, so mp is 10, the day is 1 and the month is January.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year, which turns 1969 into 1970 in the
    // example.
    y = static_cast<int>(yy + (m <= 2));
}

// A date serial as ISO 8601 text: "1973-05-20", "1973-05-20T09:15:02", or
// "09:15:02" for a time of day alone.
std::string format_date(const std::string& raw, bool date1904) {
    double v = 0;
    const auto res = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    // Serials that are negative or above the limit are not treated as dates and are written as
    // plain numbers.
    if (res.ec != std::errc() || !std::isfinite(v) || v < 0 || v > 2958466)
        return format_number(raw);
    // Rounding to whole seconds comes before the split into day and time, so that it can carry
    // over. Serial 1.999999 becomes 172800 seconds, which is day 2 at midnight and not day 1 at
    // 24:00:00.
    long long seconds = std::llround(v * 86400.0);
    long long days = seconds / 86400;
    seconds %= 86400;
    char buf[40];
    const int hh = static_cast<int>(seconds / 3600), mm = static_cast<int>(seconds / 60 % 60),
              ss = static_cast<int>(seconds % 60);
    // A fraction alone is a time of day: 0.5 gives "12:00:00". In the 1904 system day 0 is a real
    // date, 1904-01-01, so it keeps its date.
    if (days == 0 && !date1904 && v < 1) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, mm, ss);
        return buf;
    }
    // Day 0 of the 1900 system is 1899-12-31 and it counts a 29 February 1900
    // that never was; serials from 61 on are offset from 1899-12-30.
    long long epoch_offset;  // days from 1970-01-01 to serial day 0
    if (date1904) {
        epoch_offset = -24107;
    } else if (days < 61) {
        // Serial 59 becomes day -25509, which is 1900-02-28, and serial 61 in the branch below
        // becomes day -25508, which is 1900-03-01.
        epoch_offset = -25568;
    } else {
        epoch_offset = -25569;
    }
    int y;
    unsigned m, d;
    civil_from_days(days + epoch_offset, y, m, d);
    // Midnight is written as the date alone: 26804 gives "1973-05-20" and 26804.5 gives
    // "1973-05-20T12:00:00".
    if (seconds == 0) {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", y, m, d, hh, mm, ss);
    }
    return buf;
}

// "BC12" -> 55 (1-based column of a cell reference); 0 when there is none.
size_t column_of(const std::string& ref) {
    size_t col = 0;
    for (char c : ref) {
        // The letters are digits 1 to 26 in base 26: in "BC12", B gives 2, C gives 2 * 26 + 3 =
        // 55, and the "1" ends the loop.
        if (c >= 'A' && c <= 'Z')
            col = col * 26 + static_cast<size_t>(c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            col = col * 26 + static_cast<size_t>(c - 'a' + 1);
        else
            break;
        // Checked after each letter, so a long run of letters cannot overflow. "XFD" gives 16384
        // and passes, "XFE" gives 0, and the caller then places the cell after the previous one.
        if (col > 16384)
            return 0;  // beyond the widest sheet: treat as unaddressed
    }
    return col;
}

// What cells need from outside their own sheet. It must be complete before the first SheetRows
// parses, since values are resolved as each cell ends.
struct Workbook {
    std::vector<std::string> shared;
    std::vector<bool> date_styles;
    bool date1904 = false;
};

std::string cell_value(const Workbook& wb, const std::string& type, const std::string& style,
                       const std::string& value, const std::string& inline_text) {
    // Tested before the empty check, because an inline string carries its text in <is> and usually
    // has no <v>.
    if (type == "inlineStr")
        return inline_text;
    if (value.empty())
        return {};
    if (type == "s") {
        const size_t index = static_cast<size_t>(std::strtoull(value.c_str(), nullptr, 10));
        // An index past the end of the table gives an empty cell and not an error.
        return index < wb.shared.size() ? wb.shared[index] : std::string();
    }
    if (type == "b")
        return value == "1" || value == "true" ? "TRUE" : "FALSE";
    // These types already hold their final text; a "d" cell is a date in written form, not a
    // serial.
    if (type == "str" || type == "e" || type == "d")
        return value;
    const size_t s = static_cast<size_t>(std::strtoull(style.c_str(), nullptr, 10));
    // An absent style would parse as 0, so the empty test keeps such a cell from taking on the
    // format of style 0.
    if (!style.empty() && s < wb.date_styles.size() && wb.date_styles[s]) {
        return format_date(value, wb.date1904);
    }
    return format_number(value);
}

// Streams a worksheet with SAX callbacks (no tree is built: sheets are the
// largest parts of a workbook) and appends one line per row: the row's cells
// joined by tabs, gaps as empty cells. Rows end at their last cell with a
// value, so a stray far-away cell cannot pad every row with thousands of tabs.
class SheetRows {
  public:
    SheetRows(const Workbook& wb, std::string& out) : wb_(wb), out_(out) {}

    void parse(const std::string& xml) {
        xmlSAXHandler handler{};
        // libxml2 calls the namespace-aware element callbacks only when the handler carries this
        // value.
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = on_start;
        handler.endElementNs = on_end;
        handler.characters = on_characters;
        handler.cdataBlock = on_characters;
        xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size()));
        if (!ctxt)
            throw FormatError("cannot read XML");
        xmlCtxtUseOptions(ctxt, safe_xml_options());
        // The context owns its handler and frees it, while ours lives on the stack. The original
        // pointer is kept here and put back before xmlFreeParserCtxt, which would otherwise free
        // stack memory.
        xmlSAXHandlerPtr own = ctxt->sax;
        ctxt->sax = &handler;
        ctxt->userData = this;
        xmlParseDocument(ctxt);
        const bool ok = ctxt->wellFormed;
        ctxt->sax = own;
        ctxt->userData = ctxt;
        xmlFreeParserCtxt(ctxt);
        // Thrown only after the context is freed. Rows appended before the fault are lost with the
        // exception.
        if (!ok)
            throw FormatError("malformed worksheet");
    }

  private:
    static bool named(const xmlChar* name, const char* expected) {
        return xmlStrEqual(name, BAD_CAST expected);
    }

    // libxml2 passes five pointers per attribute. The value is not null-terminated, so its length
    // comes from the end pointer, and attributes with a namespace are skipped.
    static std::string attribute_value(int count, const xmlChar** attrs, const char* name) {
        for (int i = 0; i < count; ++i) {
            const xmlChar** a = attrs + 5 * i;  // local name, prefix, URI, value, value end
            if (!a[2] && named(a[0], name)) {
                return std::string(reinterpret_cast<const char*>(a[3]),
                                   static_cast<size_t>(a[4] - a[3]));
            }
        }
        return {};
    }

    static void on_start(void* self_ptr, const xmlChar* name, const xmlChar*, const xmlChar*, int,
                         const xmlChar**, int count, int, const xmlChar** attrs) {
        auto& s = *static_cast<SheetRows*>(self_ptr);
        if (named(name, "row")) {
            s.row_.clear();
            s.next_col_ = 1;
        } else if (named(name, "c")) {
            const size_t given = column_of(attribute_value(count, attrs, "r"));
            // A cell without a usable reference follows the previous one: after C5 it lands in
            // column 4.
            s.col_ = given ? given : s.next_col_;
            s.next_col_ = s.col_ + 1;
            s.type_ = attribute_value(count, attrs, "t");
            s.style_ = attribute_value(count, attrs, "s");
            // Cleared for each cell, because text is only ever appended and a cell without a value
            // would otherwise repeat the last one.
            s.value_.clear();
            s.inline_.clear();
        } else if (named(name, "v")) {
            s.in_v_ = true;
        } else if (named(name, "is")) {
            s.in_is_ = true;
        } else if (named(name, "rPh")) {
            ++s.phonetic_;
        } else if (named(name, "t") && s.in_is_) {
            s.in_t_ = true;
        }
    }

    static void on_end(void* self_ptr, const xmlChar* name, const xmlChar*, const xmlChar*) {
        auto& s = *static_cast<SheetRows*>(self_ptr);
        if (named(name, "v")) {
            s.in_v_ = false;
        } else if (named(name, "t")) {
            s.in_t_ = false;
        } else if (named(name, "rPh")) {
            --s.phonetic_;
        } else if (named(name, "is")) {
            s.in_is_ = false;
        } else if (named(name, "c")) {
            std::string text = cell_value(s.wb_, s.type_, s.style_, s.value_, s.inline_);
            // Returning before the resize keeps empty cells at the end of a row from lengthening
            // it.
            if (text.empty())
                return;
            // Columns count from 1 and the vector from 0. With values in A and C only, the row
            // grows to three entries and is written as "a", tab, tab, "c".
            if (s.row_.size() < s.col_)
                s.row_.resize(s.col_);
            s.row_[s.col_ - 1] = std::move(text);
        } else if (named(name, "row")) {
            for (size_t i = 0; i < s.row_.size(); ++i) {
                if (i)
                    s.out_ += '\t';
                s.out_ += s.row_[i];
            }
            s.out_ += '\n';
        }
    }

    // The parser may deliver one text in several pieces, so each piece is appended.
    static void on_characters(void* self_ptr, const xmlChar* ch, int len) {
        auto& s = *static_cast<SheetRows*>(self_ptr);
        if (s.in_v_) {
            s.value_.append(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
        } else if (s.in_t_ && s.phonetic_ == 0) {
            s.inline_.append(reinterpret_cast<const char*>(ch), static_cast<size_t>(len));
        }
    }

    // Both references must outlive this object; out_ is shared by all sheets of the workbook.
    const Workbook& wb_;
    std::string& out_;
    std::vector<std::string> row_;
    size_t next_col_ = 1, col_ = 1;
    std::string type_, style_, value_, inline_;
    bool in_v_ = false, in_is_ = false, in_t_ = false;
    int phonetic_ = 0;
};

std::string workbook_text(const std::string& file_path) {
    ZipArchive archive(file_path);
    const std::string workbook_part = "xl/workbook.xml";
    XmlDoc workbook(archive.read_required(workbook_part));
    const auto rels = read_relationships(archive, workbook_part);
    Workbook wb;
    // Usual locations, kept when the relationships name no other part.
    std::string shared_part = "xl/sharedStrings.xml", styles_part = "xl/styles.xml";
    for (const auto& [id, rel] : rels) {
        // Only the end of the type is compared, since the leading part of the URI differs between
        // variants of the format.
        if (rel.type.ends_with("/sharedStrings"))
            shared_part = rel.target;
        if (rel.type.ends_with("/styles"))
            styles_part = rel.target;
    }
    wb.shared = read_shared_strings(archive, shared_part);
    wb.date_styles = read_date_styles(archive, styles_part);
    const std::string pr =
        attribute(first_child(workbook.root(), kNsS, "workbookPr"), nullptr, "date1904");
    wb.date1904 = pr == "1" || pr == "true";

    std::string text;
    for (xmlNodePtr sheet :
         child_elements(first_child(workbook.root(), kNsS, "sheets"), kNsS, "sheet")) {
        const auto rel = rels.find(attribute(sheet, kNsR, "id"));
        // Chart sheets hold no cells; only worksheets are read.
        if (rel == rels.end() || !rel->second.type.ends_with("/worksheet"))
            continue;
        text += "Sheet: " + attribute(sheet, nullptr, "name") + "\n";
        SheetRows(wb, text).parse(archive.read_required(rel->second.target));
    }
    return collapse_breaks_and_blanks(text);
}

std::vector<std::string> read_workbook(const std::string& file_path, int lines_per_page,
                                       const char* nothing_found, const char* error) {
    try {
        auto pages = paginate_lines(workbook_text(file_path), lines_per_page);
        if (pages.empty())
            return single_page(nothing_found);
        return pages;
    } catch (const std::exception&) {
        return single_page(error);
    }
}

}  // namespace

std::vector<std::string> read_xlsx_pages(const std::string& file_path, int lines_per_page) {
    return read_workbook(file_path, lines_per_page, "No text found in the document.",
                         "Error reading XLSX file. Please Check your internet connection.");
}

std::vector<std::string> read_excel_or_csv_pages(const std::string& file_path, int lines_per_page) {
    // CSV is not a zip archive and has its own reader; other extensions are opened as a workbook.
    if (lower_extension(file_path) == ".csv")
        return read_csv_pages(file_path, lines_per_page);
    return read_workbook(file_path, lines_per_page, "No text found in Excel file.",
                         "Error reading Excel file. Please Check your internet connection.");
}

}  // namespace lumora
