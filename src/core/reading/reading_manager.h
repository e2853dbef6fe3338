#pragma once

namespace lumora {

class DocumentHandler;
class ReaderView;

// The offline line reader of one open document: collects the document's
// lines and speaks them one at a time with the spoken line highlighted.
// Made when a document opens, dropped with it. GUI thread.
class ReadingManager {
  public:
    ReadingManager(ReaderView& reader, DocumentHandler& document)
        : reader(reader), document(document) {}

    // Ends reading; does nothing while nothing is being read. Never throws.
    void stop() { is_reading = false; }

    ReaderView& reader;
    DocumentHandler& document;
    bool is_reading = false;
};

}  // namespace lumora
