/*
 * Runs OCR over picture files on background threads and reports each step through callbacks posted
 * to the GUI scheduler. A run reads a picture's bytes, passes them with the file name to the given
 * OCR function, and writes recognised text to a temporary file whose path goes to the done step.
 * The single run treats an error as the end, while the multi run collects errors per picture and
 * carries on. Cancelling is cooperative: the flag is looked at between steps and does not
 * interrupt an OCR call. The threads are detached and hold the scheduler by reference, so it must
 * outlive them.
 */
#include "core/ocr/picture_ocr.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/util/log.h"

namespace fs = std::filesystem;

namespace lumora {

namespace {

std::string lower_extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char from a non-ASCII name can have.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Accepts underscores, letters and numbers of any script, including ones such as superscript two.
// Combining marks are neither, so a Devanagari vowel sign like U+093F is refused.
bool is_word_char(UChar32 c) {
    if (c == '_')
        return true;
    const int8_t type = u_charType(c);
    return u_isalpha(c) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
           type == U_OTHER_NUMBER;
}

// An empty string counts as blank, as all_of is true for an empty range.
bool is_blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read file: " + path);
    std::ostringstream out;
    out << in.rdbuf();
    // Checks the input stream only: an empty file sets the fail bit on out, not on in, and gives
    // an empty string without an error.
    if (in.bad())
        throw std::runtime_error("Cannot read file: " + path);
    return out.str();
}

}  // namespace

// Goes by the name alone, ignoring ASCII case: "scan.PNG" passes, and the file is not opened.
bool is_picture_path(const std::string& path) {
    const std::string ext = lower_extension(path);
    return ext == ".bmp" || ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Reduces a file name to characters fit for a temporary file's name. "My scan (1).jpg" loses the
// brackets and the dot and becomes "My_scan_1jpg". The result is empty when nothing in the name
// qualifies.
std::string ocr_safe_name(const std::string& file_name) {
    std::vector<std::string> kept;  // one code point each
    const auto* s = reinterpret_cast<const uint8_t*>(file_name.data());
    const int32_t length = static_cast<int32_t>(file_name.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        // Moves i past one whole code point, or past ill-formed bytes, for which c is negative and
        // nothing is kept.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            continue;
        if (c == '-' || c == ' ' || is_word_char(c)) {
            kept.emplace_back(file_name.substr(start, i - start));
        }
    }
    // Counts code points, not bytes, so a multi-byte character is not split. Trimming follows the
    // cut, because the cut may leave a space at the end.
    if (kept.size() > 40)
        kept.resize(40);
    while (!kept.empty() && kept.front() == " ")
        kept.erase(kept.begin());
    while (!kept.empty() && kept.back() == " ")
        kept.pop_back();
    std::string out;
    for (const auto& cp : kept)
        out += cp == " " ? "_" : cp;
    return out;
}

// Returns the path of a new file that the caller then owns; a successful call leaves it on disk.
std::string write_ocr_temp_file(const std::string& suffix, const std::string& text) {
    const std::string tail = "_" + suffix + ".txt";
    std::string path = (fs::temp_directory_path() / ("ocr_XXXXXX" + tail)).string();
    // mkstemps replaces the six X in path itself and creates the file in the same step, so two
    // runs cannot get the same name. It needs the tail's length to find the X before it.
    const int fd = mkstemps(path.data(), static_cast<int>(tail.size()));
    if (fd < 0) {
        throw std::runtime_error("Cannot create a temporary file: " +
                                 std::string(std::strerror(errno)));
    }
    size_t written = 0;
    // write may take fewer bytes than offered, so it is repeated from where it stopped; a call
    // interrupted by a signal is simply tried again.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because close and remove may overwrite errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            std::error_code ec;
            fs::remove(path, ec);
            throw std::runtime_error("Cannot write " + path + ": " + why);
        }
        written += static_cast<size_t>(n);
    }
    // Some file systems report a write error only on close, so its result counts too.
    if (::close(fd) != 0)
        throw std::runtime_error("Cannot write " + path);
    return path;
}

// The separator stands between texts and not after the last one; an empty list would give the
// heading alone.
std::string image_page_text(const std::vector<std::string>& texts) {
    std::string out = "=== Multi-Image OCR ===\n\n";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += "\n===LUMORA_IMAGE_PAGE===\n";
        out += texts[i];
    }
    return out;
}

// Cuts off the fraction: 1, 2 and 3 of 3 give 33, 66 and 100. The test for n avoids a division by
// zero.
int ocr_progress_percent(int i, int n) {
    return n <= 0 ? 0 : static_cast<int>((static_cast<double>(i) / n) * 100.0);
}

// Two failures read "a.png: first; b.png: second". One with an empty path, as the multi run adds
// when the combined file fails, starts with the colon.
std::string describe_failures(const std::vector<PictureFailure>& failures) {
    std::string out;
    for (const auto& f : failures) {
        if (!out.empty())
            out += "; ";
        out += f.path + ": " + f.error;
    }
    return out;
}

void start_single_picture_ocr(const std::string& picture_path, OcrFunction ocr,
                              CancelFlagPtr cancel, Scheduler& gui, SinglePictureSteps steps) {
    std::thread([picture_path, ocr = std::move(ocr), cancel, &gui, steps = std::move(steps)] {
        try {
            const std::string name = fs::path(picture_path).filename().string();
            const std::string text = ocr(read_file_bytes(picture_path), name);
            // A cancelled single run ends silently: no step is posted, and the text is dropped
            // before a file is created.
            if (cancel && cancel->is_set())
                return;
            if (is_blank(text)) {
                gui.post(steps.no_text);
                return;
            }
            const std::string file = write_ocr_temp_file(ocr_safe_name(name), text);
            // The steps are copied into the posted function, since this thread may have ended by
            // the time it runs.
            gui.post([steps, file] { steps.done(file); });
        } catch (const std::exception& e) {
            gui.post([steps, error = std::string(e.what())] { steps.failed(error); });
        }
    }).detach();
}

void start_multi_picture_ocr(std::vector<std::string> picture_paths, OcrFunction ocr,
                             CancelFlagPtr cancel, Scheduler& gui, MultiPictureSteps steps,
                             std::function<void()> announce_start) {
    std::thread([paths = std::move(picture_paths), ocr = std::move(ocr), cancel, &gui,
                 steps = std::move(steps), announce_start = std::move(announce_start)] {
        gui.post(steps.started);
        // Called directly on this worker thread, unlike the steps, which go through the scheduler.
        if (announce_start)
            announce_start();
        const int n = static_cast<int>(paths.size());
        std::vector<std::string> texts;
        std::vector<PictureFailure> failures;
        // Counts from 1 so that i is the number of pictures dealt with when progress is reported.
        for (int i = 1; i <= n; ++i) {
            if (cancel && cancel->is_set()) {
                gui.post(steps.cancelled);
                return;
            }
            const std::string& path = paths[i - 1];
            try {
                const std::string text =
                    ocr(read_file_bytes(path), fs::path(path).filename().string());
                // Thrown to the handler just below, so a picture without text is listed as a
                // failure like an unreadable one and the loop goes on.
                if (is_blank(text))
                    throw std::runtime_error("OCR returned no text or empty result");
                texts.push_back(text);
                const int percent = ocr_progress_percent(i, n);
                // Posted only after a success. If the second of four pictures fails, the
                // percentages are 25, 75 and 100.
                gui.post([steps, percent, i, n] { steps.progress(percent, i, n); });
            } catch (const std::exception& e) {
                failures.push_back({path, e.what()});
                log_line("Failed to process.");
            }
        }
        // Catches a cancel that arrived during the last picture, after the loop's own check.
        if (cancel && cancel->is_set()) {
            gui.post(steps.cancelled);
            return;
        }
        // Also the end for an empty list of paths, with no failures to show.
        if (texts.empty()) {
            gui.post([steps, failures] { steps.nothing(failures); });
            return;
        }
        try {
            const std::string file = write_ocr_temp_file("multi_image_ocr", image_page_text(texts));
            // Counts the pictures that gave text, which can be fewer than were passed in.
            const int pages = static_cast<int>(texts.size());
            gui.post([steps, file, pages, failures] { steps.done(file, pages, failures); });
        } catch (const std::exception& e) {
            // The empty path marks a failure of the combined file, not of one picture. The
            // failures gathered earlier are passed along with it.
            failures.push_back({"", e.what()});
            gui.post([steps, failures] { steps.nothing(failures); });
        }
    }).detach();
}

}  // namespace lumora
