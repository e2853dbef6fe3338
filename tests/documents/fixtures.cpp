/*
 * Builds small documents as strings in memory and writes them out for the reader tests. The office
 * and EPUB builders collect their parts as Entries and hand them to write_zip, while write_pdf
 * lays out its own objects and byte offsets and ends in write_file. Parts refer to one another by
 * names and ids made from the same loop index, so a change to one must be made in the other. Plain
 * text such as paragraphs, sheet names and shared strings is escaped here, but arguments that hold
 * XML are inserted as they stand and must be well formed. A file or archive that cannot be written
 * raises std::runtime_error.
 */
#include "documents/fixtures.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumora::test {

// An existing file is replaced. Binary mode keeps line endings and invalid UTF-8 bytes exactly as
// given, which the encoding tests and the offsets in write_pdf depend on. A failed open also
// leaves the stream in a failed state, so the single check after the write reports it too.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// An existing archive at the path is emptied first, so a test can write the same name repeatedly,
// as DocxBreakRules does for its cases.
void write_zip(const std::filesystem::path& path, const Entries& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, bytes] : entries) {
        // libzip reads the buffer at close time; keep a copy alive until then.
        void* copy = std::malloc(bytes.size() ? bytes.size() : 1);
        std::memcpy(copy, bytes.data(), bytes.size());
        // The final 1 makes libzip release the buffer with free(), which is why the copy comes
        // from malloc and is not freed here.
        zip_source_t* src = zip_source_buffer(zip, copy, bytes.size(), 1);
        // On success the archive takes over the source. A repeated entry name replaces the earlier
        // entry because of ZIP_FL_OVERWRITE.
        if (!src || zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            throw std::runtime_error("cannot add " + name);
        }
    }
    // libzip does the real writing when it closes the archive, so a write error may first show up
    // here.
    if (zip_close(zip) != 0)
        throw std::runtime_error("cannot close " + path.string());
}

namespace {
const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// Serves two purposes: it is bound to the r: prefix, and it is the stem of relationship types, to
// which "/slide" or "/worksheet" is appended.
const char* kDocRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Must be the very start of a part, as XML allows nothing before the declaration. Uses wrap it in
// std::string because two char pointers cannot be joined with +.
const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Works through the input once, character by character, so the ampersand of an inserted entity is
// not escaped again: "a<b" becomes "a&lt;b". Double quotes pass through unchanged, so a sheet
// name, which ends up inside an attribute, must not contain one.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
}  // namespace

// xml:space="preserve" marks the spaces in the text as significant, so input like "one  two"
// reaches the reader with both spaces. The extra XML is not escaped and follows the text run,
// which puts a break given there after the text.
std::string docx_paragraph(const std::string& text, const std::string& extra) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + escape(text) + "</w:t></w:r>" + extra +
           "</w:p>";
}

// Holds just the content types and the main part, with no relationships part, so it suits a reader
// that opens word/document.xml by name.
void write_docx(const std::filesystem::path& path, const std::string& body_xml) {
    write_zip(
        path,
        {
            {"[Content_Types].xml",
             std::string(kXmlHead) +
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {"word/document.xml", std::string(kXmlHead) + "<w:document xmlns:w=\"" + kW +
                                      "\"><w:body>" + body_xml + "</w:body></w:document>"},
        });
}

// One paragraph is made per line of the text: "Body\nline two" gives two. An empty string gives a
// shape without paragraphs, and a final newline adds none.
std::string pptx_text_shape(const std::string& text) {
    std::string paras;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        paras += "<a:p><a:r><a:t>" + escape(line) + "</a:t></a:r></a:p>";
    }
    return "<p:sp><p:nvSpPr/><p:txBody><a:bodyPr/>" + paras + "</p:txBody></p:sp>";
}

void write_pptx(const std::filesystem::path& path, const std::vector<std::string>& slides) {
    const std::string ns =
        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:r=\"" +
        std::string(kDocRel) + "\"";
    Entries entries;
    std::string ids, rels;
    // Relationship ids run backwards so presentation order differs from id order.
    for (size_t i = 0; i < slides.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The first slide gets rId100, the second rId99 and so on. A reader that sorted by
        // relationship id instead of following the slide list would return the slides in the wrong
        // order.
        const std::string rid = "rId" + std::to_string(100 - i);
        // Slide ids start at 256, the lowest value the format allows.
        ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" + rid + "\"/>";
        rels += "<Relationship Id=\"" + rid + "\" Type=\"" + kDocRel +
                "/slide\" Target=\"slides/slide" + n + ".xml\"/>";
        // The slide's XML goes in unescaped and may use the p:, a: and r: prefixes bound on the
        // root element.
        entries.push_back({"ppt/slides/slide" + n + ".xml", std::string(kXmlHead) + "<p:sld" + ns +
                                                                "><p:cSld><p:spTree>" + slides[i] +
                                                                "</p:spTree></p:cSld></p:sld>"});
    }
    // With no slides the list is empty but the package still opens, which gives the "No text
    // found" case its input.
    entries.push_back({"ppt/presentation.xml", std::string(kXmlHead) + "<p:presentation" + ns +
                                                   "><p:sldIdLst>" + ids +
                                                   "</p:sldIdLst></p:presentation>"});
    // Targets are relative to the ppt folder, so "slides/slide1.xml" means the entry
    // "ppt/slides/slide1.xml" added in the loop.
    entries.push_back({"ppt/_rels/presentation.xml.rels", std::string(kXmlHead) +
                                                              "<Relationships xmlns=\"" + kRelNs +
                                                              "\">" + rels + "</Relationships>"});
    write_zip(path, entries);
}

void write_xlsx(const std::filesystem::path& path, const std::vector<Sheet>& sheets,
                const std::vector<std::string>& shared_strings) {
    const std::string s_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    Entries entries;
    std::string list, rels;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The sheet order a reader sees comes from this list; the r:id leads through the
        // relationships to the worksheet part.
        list += "<sheet name=\"" + escape(sheets[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rIdS" +
                n + "\"/>";
        rels += "<Relationship Id=\"rIdS" + n + "\" Type=\"" + kDocRel +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        entries.push_back({"xl/worksheets/sheet" + n + ".xml",
                           std::string(kXmlHead) + "<worksheet xmlns=\"" + s_ns + "\"><sheetData>" +
                               sheets[i].sheet_data + "</sheetData></worksheet>"});
    }
    // The ids rIdSS and rIdST cannot clash with those of the sheets, which are rIdS followed by a
    // number.
    rels += "<Relationship Id=\"rIdSS\" Type=\"" + std::string(kDocRel) +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "<Relationship Id=\"rIdST\" Type=\"" + std::string(kDocRel) +
            "/styles\" Target=\"styles.xml\"/>";
    std::string sst;
    // The order matters: a cell with t="s" holds a zero-based index into this list, so 0 means the
    // first string passed in.
    for (const auto& s : shared_strings)
        sst += "<si><t>" + escape(s) + "</t></si>";
    entries.push_back({"xl/workbook.xml", std::string(kXmlHead) + "<workbook xmlns=\"" + s_ns +
                                              "\" xmlns:r=\"" + kDocRel + "\"><sheets>" + list +
                                              "</sheets></workbook>"});
    entries.push_back({"xl/_rels/workbook.xml.rels", std::string(kXmlHead) +
                                                         "<Relationships xmlns=\"" + kRelNs +
                                                         "\">" + rels + "</Relationships>"});
    entries.push_back({"xl/sharedStrings.xml",
                       std::string(kXmlHead) + "<sst xmlns=\"" + s_ns + "\">" + sst + "</sst>"});
    // A cell's s attribute is an index into cellXfs, and the entry there names the number format.
    // Index 1 leads to 14, a built-in date format, and index 2 to 164, the custom format defined
    // above it. Inserting an entry before these would shift the styles that tests refer to by
    // number.
    entries.push_back(
        {"xl/styles.xml",
         std::string(kXmlHead) + "<styleSheet xmlns=\"" + s_ns +
             "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd hh:mm\"/>"
             "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
             "<xf numFmtId=\"164\"/></cellXfs></styleSheet>"});
    write_zip(path, entries);
}

// The two fixed entries come first: the mimetype, which the format wants at the front, and the
// container file that points readers to OEBPS/content.opf.
void write_epub(const std::filesystem::path& path, const std::vector<std::string>& chapter_bodies) {
    Entries entries{
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         std::string(kXmlHead) +
             "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
             "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
             "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"}};
    std::string manifest, spine;
    for (size_t i = 0; i < chapter_bodies.size(); ++i) {
        // The same id names the manifest item, the file and the title. As the title is text, a
        // chapter with a blank body still has some: the second chapter yields "c2".
        const std::string id = "c" + std::to_string(i + 1);
        manifest += "<item id=\"" + id + "\" href=\"text/" + id +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        entries.push_back({"OEBPS/text/" + id + ".xhtml",
                           std::string(kXmlHead) +
                               "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + id +
                               "</title></head><body>" + chapter_bodies[i] + "</body></html>"});
    }
    // Added last because the manifest and spine are complete only after the loop. The hrefs are
    // relative to this file's folder, so "text/c1.xhtml" means "OEBPS/text/c1.xhtml".
    entries.push_back(
        {"OEBPS/content.opf",
         std::string(kXmlHead) +
             "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
             "unique-identifier=\"id\">"
             "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier "
             "id=\"id\">x</dc:identifier>"
             "<dc:title>T</dc:title><dc:language>en</dc:language></metadata><manifest>" +
             manifest + "</manifest><spine>" + spine + "</spine></package>"});
    write_zip(path, entries);
}

// Objects are numbered by the order in which they are added: 1 is the catalog, 2 the page tree, 3
// the font, 4 the image. After that come two per page, the content stream and then the page
// itself, so the first page is object 6 and the second object 8.
void write_pdf(const std::filesystem::path& path,
               const std::vector<std::optional<std::string>>& pages) {
    std::vector<std::string> objects;  // object n+1 at index n
    // The size after the push is the new object's number, since PDF objects count from 1 and the
    // vector from 0.
    auto add = [&](const std::string& body) {
        objects.push_back(body);
        return objects.size();
    };
    // The first two calls must stay first and in this order: the catalog and the pages refer to "2
    // 0 R" and the trailer to "1 0 R" as fixed text.
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("");  // the page tree, filled in below
    const size_t font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Two by two pixels of 8-bit grey take 4 bytes, which is the stated Length.
    const size_t image =
        add("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
            "/BitsPerComponent 8 /Length 4 >>\nstream\n\x80\x80\x80\x80\nendstream");
    std::string kids;
    for (const auto& page : pages) {
        std::string content;
        if (page) {
            // Starts the text 72 points from the left edge and 720 up, with a line spacing of 14
            // that T* uses below to move down. An empty string gives a text block that shows
            // nothing.
            content = "BT /F1 12 Tf 72 720 Td 14 TL";
            std::istringstream lines(*page);
            for (std::string line; std::getline(lines, line);) {
                std::string escaped;
                for (char c : line) {
                    // Parentheses delimit a PDF string and the backslash escapes, so all three
                    // need a backslash in front.
                    if (c == '(' || c == ')' || c == '\\')
                        escaped += '\\';
                    escaped += c;
                }
                content += " (" + escaped + ") Tj T*";
            }
            content += " ET";
        } else {
            // An image is drawn into a unit square, which this matrix enlarges to 400 by 400
            // points at position 100, 200.
            content = "q 400 0 0 400 100 200 cm /Im1 Do Q";
        }
        // Length counts the content alone, without the line break before endstream.
        const size_t stream = add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                  content + "\nendstream");
        const size_t p =
            add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                std::to_string(stream) + " 0 R /Resources << /Font << /F1 " + std::to_string(font) +
                " 0 R >> /XObject << /Im1 " + std::to_string(image) + " 0 R >> >> >>");
        kids += std::to_string(p) + " 0 R ";
    }
    // Fills in object 2, at index 1, now that the page numbers are known. It has to happen before
    // the offsets are taken below, as it changes the length of the object.
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the position of the object's first byte.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is reserved as the head
    // of the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        // A table entry must be exactly 20 bytes, hence the zero padding and the space before the
        // newline. With the closing zero it takes 21 of the 24 bytes.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    write_file(path, pdf);
}

}  // namespace lumora::test
