#!/usr/bin/python3
"""Writes the large inputs of the document benchmark into a folder:
a 2,000-page text PDF, a 20,000-paragraph DOCX, a 10 MB HTML page,
a 100,000-row XLSX and a 1,000-chapter EPUB. Standard library only."""
import os
import random
import sys
import zipfile

WORDS = ("reading companion accessible document page line speech voice screen "
         "reader keyboard library bookmark comment search number link export text "
         "ocr scan picture table paragraph chapter sheet slide").split()


def sentence(rng, n=12):
    return " ".join(rng.choice(WORDS) for _ in range(n)).capitalize() + "."


def write_pdf(path, rng, pages=2000, lines=40):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for p in range(pages):
        body = ["BT /F1 10 Tf 50 760 Td 17 TL"]
        for i in range(lines):
            body.append("(%s %d) Tj T*" % (sentence(rng, 10), p * lines + i))
        body.append("ET")
        content = "\n".join(body).encode()
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        stream = len(objects)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 3 0 R >> >> >>" % stream)
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % pages
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, obj in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + obj + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def write_docx(path, rng, paragraphs=20000):
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    body = []
    for i in range(paragraphs):
        brk = '<w:r><w:br w:type="page"/></w:r>' if i % 100 == 99 else ""
        body.append('<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r>%s</w:p>' % (sentence(rng, 15), brk))
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           '<w:document xmlns:w="%s"><w:body>%s</w:body></w:document>' % (w, "".join(body)))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml", doc)


def write_html(path, rng, size=10 * 1000 * 1000):
    parts = ["<!DOCTYPE html><html><head><title>Bench</title><style>p{margin:0}</style></head><body>"]
    total = 0
    i = 0
    while total < size:
        chunk = "<div class=\"s\"><h2>Section %d</h2><p>%s <a href=\"https://example.com/%d\">link</a> %s</p>" \
                "<ul><li>%s</li><li>%s</li></ul></div>\n" % (
                    i, sentence(rng), i, sentence(rng), sentence(rng, 6), sentence(rng, 6))
        parts.append(chunk)
        total += len(chunk)
        i += 1
    parts.append("</body></html>")
    with open(path, "w") as f:
        f.write("".join(parts))


def write_xlsx(path, rng, rows=100000):
    s = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    strings = WORDS
    data = []
    for i in range(1, rows + 1):
        data.append('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="s"><v>%d</v></c>'
                    '<c r="C%d"><v>%s</v></c><c r="D%d" t="s"><v>%d</v></c><c r="E%d"><v>%d</v></c></row>'
                    % (i, i, i, i, rng.randrange(len(strings)), i, round(rng.random() * 1000, 3), i,
                       rng.randrange(len(strings)), i, rng.randrange(100000)))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="%s"><sheetData>%s'
             '</sheetData></worksheet>' % (s, "".join(data)))
    sst = "".join("<si><t>%s</t></si>" % w for w in strings)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>'
                   '<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>' % (s, r))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (r, r))
        z.writestr("xl/sharedStrings.xml", '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s">%s</sst>' % (s, sst))
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def write_epub(path, rng, chapters=1000):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/container.xml",
                   '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
                   '<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
        manifest, spine = [], []
        for i in range(chapters):
            cid = "c%d" % i
            manifest.append('<item id="%s" href="%s.xhtml" media-type="application/xhtml+xml"/>' % (cid, cid))
            spine.append('<itemref idref="%s"/>' % cid)
            paras = "".join("<p>%s</p>" % sentence(rng, 14) for _ in range(12))
            z.writestr("OEBPS/%s.xhtml" % cid,
                       '<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>'
                       '<title>Chapter %d</title></head><body><h1>Chapter %d</h1>%s</body></html>' % (i, i, paras))
        z.writestr("OEBPS/content.opf",
                   '<?xml version="1.0" encoding="UTF-8"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">'
                   '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">bench</dc:identifier>'
                   '<dc:title>Bench</dc:title><dc:language>en</dc:language></metadata><manifest>%s</manifest>'
                   '<spine>%s</spine></package>' % ("".join(manifest), "".join(spine)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(7)
    write_pdf(os.path.join(out, "bench.pdf"), rng)
    write_docx(os.path.join(out, "bench.docx"), rng)
    write_html(os.path.join(out, "bench.html"), rng)
    write_xlsx(os.path.join(out, "bench.xlsx"), rng)
    write_epub(os.path.join(out, "bench.epub"), rng)


if __name__ == "__main__":
    main()
