#include "core/document/mupdf_document.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/document/mupdf_guard.h"
#include "core/util/unicode.h"

namespace lumora {
namespace {

// MuPDF's lock callbacks, shared by every context this process makes: the
// contexts cloned for worker threads share the resource store.
std::mutex g_mupdf_locks[FZ_LOCK_MAX];
void lock_mupdf(void*, int lock) {
    g_mupdf_locks[lock].lock();
}
void unlock_mupdf(void*, int lock) {
    g_mupdf_locks[lock].unlock();
}
fz_locks_context g_locks = {nullptr, lock_mupdf, unlock_mupdf};

// MuPDF's warnings ("repairing PDF document") are not the program's log lines.
void ignore_message(void*, const char*) {}

// A store big enough for fonts and decoded images of a few pages, small
// enough for the memory budget of a long document.
constexpr size_t kStoreSize = 64u << 20;
// Each text-extraction worker keeps only the fonts of the pages it reads.
constexpr size_t kWorkerStoreSize = 16u << 20;

constexpr int kTextFlags =
    FZ_STEXT_PRESERVE_LIGATURES | FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_MEDIABOX_CLIP;

// The page's stext buffer as trimmed UTF-8; "" on any MuPDF failure.
std::string extract_text(fz_context* ctx, fz_document* doc, int index) {
    fz_stext_page* text = load_stext_page_or_null(ctx, doc, index, kTextFlags);
    if (!text)
        return {};
    fz_buffer* buffer = nullptr;
    fz_var(buffer);
    fz_try(ctx) {
        buffer = fz_new_buffer_from_stext_page(ctx, text);
    }
    fz_always(ctx) {
        fz_drop_stext_page(ctx, text);
    }
    fz_catch(ctx) {
        fz_drop_buffer(ctx, buffer);
        return {};
    }
    std::string out = trim(buffer_bytes(ctx, buffer));
    fz_drop_buffer(ctx, buffer);
    return out;
}

// True when the page's structured text holds a picture and no character
// other than white space.
bool image_only(const fz_stext_page* text) {
    bool has_image = false;
    for (const fz_stext_block* b = text->first_block; b; b = b->next) {
        if (b->type == FZ_STEXT_BLOCK_IMAGE) {
            has_image = true;
            continue;
        }
        for (const fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
            for (const fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
                if (!is_unicode_space(static_cast<char32_t>(ch->c)))
                    return false;
            }
        }
    }
    return has_image;
}

// Opens (and for reflowable formats lays out) a document; nullptr on failure
// with `error` set. A document that needs a password it is not given fails.
fz_document* open_document(fz_context* ctx, const std::string& path, bool& reflowable,
                           std::string& error) {
    fz_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx) {
        doc = fz_open_document(ctx, path.c_str());
        if (fz_needs_password(ctx, doc) && !fz_authenticate_password(ctx, doc, "")) {
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot authenticate password");
        }
        reflowable = fz_is_document_reflowable(ctx, doc);
        if (reflowable) {
            fz_layout_document(ctx, doc, FZ_DEFAULT_LAYOUT_W, FZ_DEFAULT_LAYOUT_H,
                               FZ_DEFAULT_LAYOUT_EM);
        }
    }
    fz_catch(ctx) {
        fz_drop_document(ctx, doc);
        error = fz_caught_message(ctx);
        return nullptr;
    }
    return doc;
}

}  // namespace

MupdfDocument::MupdfDocument(const std::string& path) : path_(path) {
    ctx_ = fz_new_context(nullptr, &g_locks, kStoreSize);
    if (!ctx_)
        throw DocumentOpenError("cannot create MuPDF context");
    fz_set_warning_callback(ctx_, ignore_message, nullptr);
    fz_set_error_callback(ctx_, ignore_message, nullptr);
    std::string error;
    int count = -1;
    if (register_handlers(ctx_, &error))
        doc_ = open_document(ctx_, path, reflowable_, error);
    if (doc_)
        count = count_pages_or_error(ctx_, doc_, &error);
    if (!doc_ || count < 0) {
        if (doc_)
            fz_drop_document(ctx_, doc_);
        fz_drop_context(ctx_);
        throw DocumentOpenError(error.empty() ? "cannot open document" : error);
    }
    page_count_ = count;
}

MupdfDocument::~MupdfDocument() {
    fz_drop_document(ctx_, doc_);
    fz_drop_context(ctx_);
}

fz_document* MupdfDocument::open_handle(fz_context* ctx) const {
    bool reflowable = false;
    std::string error;
    return ctx ? open_document(ctx, path_, reflowable, error) : nullptr;
}

std::string MupdfDocument::page_text(int index) {
    if (index < 0 || index >= page_count_)
        return {};
    return extract_text(ctx_, doc_, index);
}

bool MupdfDocument::page_is_image_only(int index) {
    if (index < 0 || index >= page_count_)
        return false;
    fz_stext_page* text =
        load_stext_page_or_null(ctx_, doc_, index, kTextFlags | FZ_STEXT_PRESERVE_IMAGES);
    if (!text)
        return false;
    const bool result = image_only(text);
    fz_drop_stext_page(ctx_, text);
    return result;
}

std::vector<std::string> MupdfDocument::page_texts(const std::vector<int>& indices) {
    std::vector<std::string> out(indices.size());
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // Each worker opens its own handle, which costs about one page; a layout
    // of a reflowable book costs the whole book, so those stay sequential.
    const size_t workers =
        reflowable_ ? 1 : std::min<size_t>({hw, 8, std::max<size_t>(1, indices.size() / 16)});
    if (workers <= 1) {
        for (size_t i = 0; i < indices.size(); ++i)
            out[i] = page_text(indices[i]);
        return out;
    }
    std::atomic<size_t> next{0};
    auto work = [&](fz_context* ctx) {
        bool reflowable = false;
        std::string error;
        fz_document* doc = ctx ? open_document(ctx, path_, reflowable, error) : nullptr;
        for (size_t i = next.fetch_add(1); i < indices.size(); i = next.fetch_add(1)) {
            const int index = indices[i];
            if (index < 0 || index >= page_count_)
                continue;
            // A worker that could not open its own handle leaves its share
            // empty; the owner re-reads those pages below.
            if (doc)
                out[i] = extract_text(ctx, doc, index);
        }
        if (doc)
            fz_drop_document(ctx, doc);
        return doc != nullptr;
    };
    // Workers get contexts of their own rather than clones: clones share the
    // allocation lock, and text extraction allocates so often that the
    // workers would mostly wait for each other.
    std::vector<std::thread> threads;
    std::vector<fz_context*> contexts;
    std::vector<char> opened(workers, 0);
    for (size_t w = 0; w < workers; ++w) {
        fz_context* c = fz_new_context(nullptr, nullptr, kWorkerStoreSize);
        if (c) {
            fz_set_warning_callback(c, ignore_message, nullptr);
            fz_set_error_callback(c, ignore_message, nullptr);
            if (!register_handlers(c)) {
                fz_drop_context(c);
                c = nullptr;
            }
        }
        contexts.push_back(c);
    }
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] { opened[w] = work(contexts[w]); });
    }
    for (auto& t : threads)
        t.join();
    for (fz_context* c : contexts) {
        if (c)
            fz_drop_context(c);
    }
    if (std::find(opened.begin(), opened.end(), 0) != opened.end()) {
        for (size_t i = 0; i < indices.size(); ++i) {
            if (out[i].empty())
                out[i] = page_text(indices[i]);
        }
    }
    return out;
}

}  // namespace lumora
