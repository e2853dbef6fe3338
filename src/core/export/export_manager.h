#pragma once

namespace lumora {

class DocumentHandler;

// Export of one open document as TXT, DOCX, PDF or EPUB. Made when a
// document opens, dropped with it.
class ExportManager {
  public:
    explicit ExportManager(DocumentHandler& document) : document(document) {}

    DocumentHandler& document;
};

}  // namespace lumora
