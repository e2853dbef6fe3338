#!/usr/bin/env bash
# Times `lumora-cli lines` on large generated documents against the fastest
# independent text extractor for each format, in the same run, and prints a
# table of ratios (lower is better; the target is the ratio to stay under).
# Not part of the test command. Usage: bench/run_documents_bench.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/bin/lumora-cli
[ -x "$cli" ] || { echo "no $cli: build first (cmake -S . -B build && cmake --build build)" >&2; exit 2; }

# The comparison tools, installed on first use.
need=()
for pair in pdftotext:poppler-utils mutool:mupdf-tools docx2txt:docx2txt html2text:html2text \
            xlsx2csv:xlsx2csv pandoc:pandoc; do
    command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export APPDATA=$work/appdata HOME=$work/home
mkdir -p "$APPDATA" "$HOME"
echo "generating inputs in $work ..." >&2
/usr/bin/python3 "$root/bench/make_document_inputs.py" "$work/in"

# best of three (one run when it takes over 5 s): elapsed seconds and peak
# resident kilobytes of one command
measure() {
    local best="" mem=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/t" "$@" >"$work/out" 2>/dev/null || true
        read -r secs kb < <(tail -n 1 "$work/t")
        if [ -z "$best" ] || awk "BEGIN{exit !($secs < $best)}"; then best=$secs; mem=$kb; fi
        awk "BEGIN{exit !($secs > 5)}" && break
    done
    echo "$best $mem"
}

printf '%-6s %-24s %9s %9s %7s %7s %10s %s\n' format comparator lumora_s other_s ratio target lumora_MB met
row() {  # format comparator target file -- comparator command...
    local format=$1 name=$2 target=$3 file=$4; shift 5
    read -r ours kb < <(measure "$cli" lines "$file")
    read -r theirs _ < <(measure "$@")
    local ratio met
    ratio=$(awk "BEGIN{printf \"%.2f\", ($theirs > 0 ? $ours / $theirs : 0)}")
    met=$(awk "BEGIN{print ($ratio <= $target) ? \"yes\" : \"no\"}")
    printf '%-6s %-24s %9.2f %9.2f %7s %7s %10d %s\n' "$format" "$name" "$ours" "$theirs" "$ratio" "$target" $((kb / 1024)) "$met"
}
in=$work/in
row PDF  "pdftotext"              1.0 "$in/bench.pdf"  -- pdftotext "$in/bench.pdf" "$work/o.txt"
row PDF  "mutool draw -F txt"     1.0 "$in/bench.pdf"  -- mutool draw -q -F txt -o "$work/o.txt" "$in/bench.pdf"
row DOCX "docx2txt"               1.0 "$in/bench.docx" -- docx2txt "$in/bench.docx" "$work/o.txt"
row DOCX "pandoc -t plain"        1.0 "$in/bench.docx" -- pandoc -t plain -o "$work/o.txt" "$in/bench.docx"
row HTML "html2text"              0.5 "$in/bench.html" -- html2text -o "$work/o.txt" "$in/bench.html"
row XLSX "xlsx2csv"               0.3 "$in/bench.xlsx" -- xlsx2csv "$in/bench.xlsx" "$work/o.txt"
row EPUB "mutool draw -F txt"     1.0 "$in/bench.epub" -- mutool draw -q -F txt -o "$work/o.txt" "$in/bench.epub"

read -r first _ < <(measure "$cli" pages --first "$in/bench.pdf")
read -r _ pdf_kb < <(measure "$cli" lines "$in/bench.pdf")
printf '\nPDF pages --first: %.3f s (target 0.100 s); peak memory of lines on the PDF: %d MB (target 150 MB)\n' \
    "$first" $((pdf_kb / 1024))
