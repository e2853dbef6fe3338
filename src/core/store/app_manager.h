#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/store/json_text.h"

struct sqlite3;

namespace lumora {

// Path of the store file, "<base>/Lumora/lumora_store.db", creating the folder.
// <base> is $APPDATA when set, else $XDG_DATA_HOME, else ~/.local/share.
// Throws StoreLocationError when no base folder is known or the folder cannot
// be created.
std::string get_store_path();

struct StoreLocationError : std::runtime_error {
    enum class Kind { no_base_folder, permission_denied, other };
    StoreLocationError(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
    Kind kind;
};

// One connection to the shared store file. Many instances live at once; the
// file is the shared state. Every operation catches database errors itself,
// prints its failure line and returns its empty value. Writes are committed
// by a short-lived detached thread (save_store). Usable from several threads.
//
// Construction ends the process with exit status 1 when the store cannot be
// prepared (no folder, no permission, no connection).
class AppManager {
  public:
    AppManager();
    ~AppManager();
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    Json get_settings();
    Json save_app_settings(const Json& new_settings);
    Json get_ocr_cache(const std::string& sessions_id);
    void set_ocr_cache(const std::string& sessions_id, const Json& cache_data);
    void save_store();
    void clear_cache_data();
    void reset_all_settings();

    std::vector<Json> get_bookmarks(const std::string& sessions_id);
    void add_bookmark(const std::string& sessions_id, const Json& bookmark_record);
    void remove_bookmark(const std::string& sessions_id, const std::string& bookmark_name);
    std::vector<Json> get_comments(const std::string& sessions_id);
    void add_comment(const std::string& sessions_id, const Json& comment_record);
    void remove_comment(const std::string& sessions_id, const std::string& comment_text);

    std::vector<Json> get_bookshelf();
    bool is_in_bookshelf(const std::string& sessions_id);
    // These two read the file to compute its identity; a file that cannot be
    // read throws std::runtime_error before any statement runs.
    void add_to_bookshelf(const std::string& file_path);
    void remove_from_bookshelf(const std::string& file_path);
    void remove_bookshelf_entry(const std::string& sessions_id);

    // Runs one write statement with bound text parameters inside the
    // instance's pending transaction (committed by save_store). Returns false
    // on a database error. For callers that write rows the operations above
    // do not cover.
    bool execute(const std::string& sql, const std::vector<std::string>& params);

    std::string store_path;
    // The open connection (serialized threading mode); public for callers
    // that need their own statements.
    sqlite3* conn = nullptr;

    struct Connection;

  private:
    std::shared_ptr<Connection> db_;
    bool prepare_tables();
    void load_settings();
    std::vector<Json> get_records(const char* table, const char* column, const std::string& id);
    void add_record(const char* table, const std::string& id, const Json& record);
    bool remove_record(const char* table, const char* column, const std::string& id,
                       const char* member, const std::string& match);
};

}  // namespace lumora
