#pragma once
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct fz_context fz_context;
typedef struct fz_document fz_document;

namespace lumora {

// MuPDF could not open the file (not a PDF or EPUB it understands, damaged
// beyond repair, or protected by a user password).
struct DocumentOpenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One PDF or EPUB file opened with MuPDF and kept open. EPUB (and every
// reflowable format) is laid out once at opening with MuPDF's default page
// size, so page numbers are those of that layout. Pages are read only when
// asked for.
//
// Threads: the object and its context() belong to the thread that uses the
// document (the reader's GUI thread); MuPDF work for other threads must clone
// the context (fz_clone_context(context())) under context_lock(), and open
// their own document handle from path().
class MupdfDocument {
  public:
    // Throws DocumentOpenError.
    explicit MupdfDocument(const std::string& path);
    ~MupdfDocument();
    MupdfDocument(const MupdfDocument&) = delete;
    MupdfDocument& operator=(const MupdfDocument&) = delete;

    int page_count() const { return page_count_; }
    const std::string& path() const { return path_; }

    // MuPDF's plain-text extraction of the page (counted from 0), trimmed at
    // both ends; "" when the page has no text or cannot be read. Never throws.
    std::string page_text(int index);

    // Whether the page draws at least one image and its plain text is empty
    // after trimming (one extraction pass). false when it cannot be read.
    bool page_is_image_only(int index);

    // The trimmed plain texts of the given pages, in the given order. Large
    // requests on fixed-layout documents (PDF) are shared among worker
    // threads, each with a MuPDF context and document handle of its own; the
    // rest are read here. Blocks until all are read. Never throws (but bad_alloc).
    std::vector<std::string> page_texts(const std::vector<int>& indices);

    // For code that drives MuPDF itself (rendering for OCR): the context and
    // document, valid for the object's life, on the owning thread only.
    fz_context* context() const { return ctx_; }
    fz_document* handle() const { return doc_; }
    // Held while cloning context() from another thread.
    std::mutex& context_lock() { return clone_lock_; }
    // A handle of its own on the same file for a cloned context (another
    // thread's), laid out like this one; nullptr on failure. The caller
    // drops it with fz_drop_document. Never throws.
    fz_document* open_handle(fz_context* ctx) const;

  private:
    std::string path_;
    fz_context* ctx_ = nullptr;
    fz_document* doc_ = nullptr;
    int page_count_ = 0;
    bool reflowable_ = false;
    std::mutex clone_lock_;
};

}  // namespace lumora
