/*
 * Keeps settings, bookmarks, comments, the library and the OCR cache in one SQLite file. A write
 * takes the connection lock, joins or opens a transaction and leaves it open; save_store then
 * commits it on a detached thread. Reads use the same connection, so they see changes that are not
 * committed yet. The constructor finds the path, opens the file and prepares the tables before
 * load_settings hands the default voice and rate to the speech module. Failures inside the helpers
 * travel as DbError, which the calling methods turn into log lines and fallback results.
 */
#include "core/store/app_manager.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/file_utils.h"
#include "core/speech/speech.h"
#include "core/util/log.h"

namespace fs = std::filesystem;

namespace lumora {

// Shared between the manager and its detached save threads, so the mutex outlives the manager if a
// thread is late. A null db means the connection is closed; test it after taking the lock.
struct AppManager::Connection {
    std::mutex lock;  // keeps "begin if needed, then write" sequences whole
    sqlite3* db = nullptr;
};

namespace {

// Raised for SQLite errors and also for stored text that is not JSON, so one catch covers both.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Setting {
    const char* key;
    Json value;
};

// Written to the table for keys it lacks. The fallback and reset lists are built from this one, so
// a setting added here reaches all three.
const std::vector<Setting>& first_run_values() {
    static const std::vector<Setting> v = {
        {"default_translate_lang", "English"},
        {"theme_mode", "System Default"},
        {"default_voice_id", nullptr},
        {"default_rate", 200},
        {"lang", "English (en)"},
        {"paragraphs", 5},
        {"news_lang", "English"},
        {"speaker_enabled", true},
        {"music_enabled", true},
        {"confirm_exit_enabled", false},
    };
    return v;
}

// Read-time fallbacks differ from the first-run values: sounds off, exit asks.
const std::vector<Setting>& fallback_values() {
    static const std::vector<Setting> v = [] {
        // Works on a copy, so the first-run list keeps its own values for the two settings changed
        // below.
        auto f = first_run_values();
        for (auto& s : f) {
            // The key is a char pointer; wrapping it in std::string compares the characters and
            // not the addresses.
            if (std::string(s.key) == "music_enabled")
                s.value = false;
            if (std::string(s.key) == "confirm_exit_enabled")
                s.value = true;
        }
        return f;
    }();
    return v;
}

// A reset starts from the read-time fallbacks, not the first-run values: music_enabled ends as
// false and confirm_exit_enabled as true. One key is added that the other two lists do not have.
const std::vector<Setting>& reset_values() {
    static const std::vector<Setting> v = [] {
        auto r = fallback_values();
        r.push_back({"duvivovuv_lang", "English"});
        return r;
    }();
    return v;
}

// Owns one prepared statement and finalizes it on leaving the scope, also when step throws halfway
// through the rows.
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        // On an error SQLite sets stmt_ to null, so throwing here, which skips the destructor,
        // leaks nothing.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            throw DbError(sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& bind(const std::vector<std::string>& params) {
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the
            // bytes, so params may be a temporary that is gone before step runs.
            sqlite3_bind_text(stmt_, static_cast<int>(i + 1), params[i].c_str(),
                              static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    // Returns true while a row is available.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DbError(sqlite3_errmsg(db_));
    }
    // A column as text; SQL null reads as "".
    std::string text(int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // The byte count is asked for after the text call, so it is the length of the converted
        // UTF-8 text, and embedded zero bytes are kept.
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : "";
    }
    // Steps to the end and discards rows, which lets it serve statements with or without a result.
    void run() {
        while (step()) {
        }
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it; err can stay null, and then the
        // connection's own message is used.
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

// Writes join the instance's pending transaction; one is opened on the first
// write and taken whole (IMMEDIATE), so a writer that meets another
// instance's pending commit waits for it without holding a read lock that
// would block that commit.
void begin_if_needed(sqlite3* db) {
    // Autocommit is on just while no transaction is open, so no second BEGIN is sent, which SQLite
    // would refuse.
    if (sqlite3_get_autocommit(db))
        exec(db, "BEGIN IMMEDIATE");
}

// Does nothing when no transaction is open. Two quick writes start two save threads: the first may
// commit both changes, and the second then finds nothing to do.
void commit(sqlite3* db) {
    if (!sqlite3_get_autocommit(db))
        exec(db, "COMMIT");
}

// Call with the connection lock held. The transaction is still open on return, so the caller has
// to arrange the commit.
void write(sqlite3* db, const std::string& sql, const std::vector<std::string>& params) {
    begin_if_needed(db);
    Statement(db, sql).bind(params).run();
}

// An SQL null or empty value reads as null; other text must be JSON.
Json decode_value(const std::string& text) {
    if (text.empty())
        return nullptr;
    auto parsed = parse_json_text(text);
    if (!parsed)
        throw DbError("stored value is not JSON");
    return *parsed;
}

// Stored rows win and fallbacks fill just the missing keys; a stored null counts as present and
// stays null. A single value that is not JSON makes the whole read throw.
Json read_settings(sqlite3* db) {
    Json settings = Json::object();
    Statement st(db, "SELECT key, value FROM settings");
    while (st.step())
        settings[st.text(0)] = decode_value(st.text(1));
    for (const auto& s : fallback_values()) {
        if (!settings.contains(s.key))
            settings[s.key] = s.value;
    }
    return settings;
}

std::optional<std::string> voice_of(const Json& settings) {
    auto it = settings.find("default_voice_id");
    // Null or any other non-string value becomes nullopt, which the speech module takes as the
    // engine's own voice.
    if (it == settings.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<int> rate_of(const Json& settings) {
    auto it = settings.find("default_rate");
    if (it == settings.end() || !it->is_number())
        return std::nullopt;
    // Rounds to the nearest integer, halves away from zero, because the cast alone truncates:
    // 187.6 + 0.5 = 188.1 gives 188, and -1.6 - 0.5 = -2.1 gives -2.
    return static_cast<int>(it->get<double>() + (it->get<double>() < 0 ? -0.5 : 0.5));
}

// Ends the process with exit code 1 and does not return, so the constructor needs no error state
// and its later steps can rely on the earlier ones.
[[noreturn]] void fail_construction(const std::string& line) {
    log_line(line);
    std::exit(1);
}

}  // namespace

std::string get_store_path() {
    // An unset variable and one set to empty text both read as "", so either way the next
    // candidate is tried.
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    fs::path base;
    if (!env("APPDATA").empty()) {
        base = env("APPDATA");
    } else if (!env("XDG_DATA_HOME").empty()) {
        base = env("XDG_DATA_HOME");
    } else if (!env("HOME").empty()) {
        // HOME needs the two extra levels that the other variables already include: /home/u gives
        // /home/u/.local/share/Lumora/lumora_store.db.
        base = fs::path(env("HOME")) / ".local" / "share";
    } else {
        throw StoreLocationError(StoreLocationError::Kind::no_base_folder,
                                 "neither APPDATA nor HOME is set");
    }
    const fs::path folder = base / "Lumora";
    std::error_code ec;
    // An existing folder is not an error here. The directory test after it also catches a plain
    // file that occupies the name.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        // Comparing with std::errc maps the platform's own error code to the portable condition;
        // the kind then decides which message the constructor logs.
        const auto kind = ec == std::errc::permission_denied
                              ? StoreLocationError::Kind::permission_denied
                              : StoreLocationError::Kind::other;
        throw StoreLocationError(kind,
                                 folder.string() + ": " + (ec ? ec.message() : "not a folder"));
    }
    return (folder / "lumora_store.db").string();
}

AppManager::AppManager() : db_(std::make_shared<Connection>()) {
    try {
        store_path = get_store_path();
    } catch (const StoreLocationError& e) {
        if (e.kind == StoreLocationError::Kind::permission_denied) {
            fail_construction("PermissionError. Please run the application as an administrator.");
        }
        if (e.kind == StoreLocationError::Kind::no_base_folder) {
            fail_construction("Cannot find a folder for the store: set APPDATA or HOME.");
        }
        fail_construction(std::string("Cannot create the store folder ") + e.what());
    }

    std::error_code ec;
    // A missing file is first created through a throwaway handle, so that a failure to create it
    // gets its own message, apart from a failure to open an existing one.
    if (!fs::exists(store_path, ec)) {
        sqlite3* probe = nullptr;
        const int rc = sqlite3_open_v2(store_path.c_str(), &probe,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Closed before rc is examined, because SQLite can hand back a handle even when opening
        // fails.
        sqlite3_close_v2(probe);
        if (rc != SQLITE_OK) {
            fail_construction(
                "Database error. Check if the app has write access to its install directory.");
        }
    }

    // FULLMUTEX makes SQLite serialise calls on this handle. It is needed because the reading
    // methods do not take the connection lock while save threads may be committing.
    if (sqlite3_open_v2(store_path.c_str(), &db_->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db_->db);
        db_->db = nullptr;
        fail_construction("Failed to connect to database.");
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy,
    // which gives a second instance time to finish its commit.
    sqlite3_busy_timeout(db_->db, 5000);
    conn = db_->db;
    log_line("Connected to database successfully");

    // Not fatal: construction goes on, and later calls that fail on the tables log the error and
    // return their fallbacks.
    if (!prepare_tables())
        log_line("Failed to initialize database.");
    load_settings();
}

// Taking the lock waits for a save in progress. Pending changes are then committed here, because a
// detached save thread may not get to run before the process ends. Clearing db makes late threads
// return.
AppManager::~AppManager() {
    std::lock_guard<std::mutex> guard(db_->lock);
    if (!db_->db)
        return;
    try {
        commit(db_->db);
    } catch (const DbError&) {
        // Closing still releases the file; the pending change is lost either way.
    }
    sqlite3_close_v2(db_->db);
    db_->db = nullptr;
    log_line("Database connection closed");
}

bool AppManager::prepare_tables() {
    std::lock_guard<std::mutex> guard(db_->lock);
    sqlite3* db = db_->db;
    try {
        exec(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT)");
        // The key spans both columns, so a document can have many records, but an identical record
        // is stored once.
        exec(db,
             "CREATE TABLE IF NOT EXISTS bookmarks (Sessions_id TEXT, bookmark_data TEXT, "
             "PRIMARY KEY (Sessions_id, bookmark_data))");
        exec(db,
             "CREATE TABLE IF NOT EXISTS comments (Sessions_id TEXT, comment_data TEXT, "
             "PRIMARY KEY (Sessions_id, comment_data))");

        // An older library table without the three columns cannot be read: it goes.
        bool has_id = false, has_path = false, has_name = false;
        Statement info(db, "PRAGMA table_info(bookshelf)");
        while (info.step()) {
            // Column 1 of table_info is the column name. A missing table yields no rows, so the
            // flags stay false and the DROP below finds nothing to remove.
            const std::string col = info.text(1);
            has_id |= col == "Sessions_id";
            has_path |= col == "path";
            has_name |= col == "name";
        }
        if (!(has_id && has_path && has_name))
            exec(db, "DROP TABLE IF EXISTS bookshelf");
        exec(db,
             "CREATE TABLE IF NOT EXISTS bookshelf (Sessions_id TEXT PRIMARY KEY, path TEXT, "
             "name TEXT)");
        exec(db, "CREATE TABLE IF NOT EXISTS ocr_cache (key TEXT PRIMARY KEY, value TEXT)");
        commit(db);

        // Existing keys are collected first so that a start with nothing to add calls no write,
        // and so does not take the write lock that BEGIN IMMEDIATE asks for.
        std::vector<std::string> present;
        Statement keys(db, "SELECT key FROM settings");
        while (keys.step())
            present.push_back(keys.text(0));
        for (const auto& s : first_run_values()) {
            if (std::find(present.begin(), present.end(), s.key) != present.end())
                continue;
            // OR IGNORE covers a key that another instance inserted after the list above was read;
            // its value is kept.
            write(db, "INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)",
                  {s.key, to_json_text(s.value)});
        }
        commit(db);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void AppManager::load_settings() {
    Json settings;
    try {
        settings = read_settings(db_->db);
    } catch (const DbError&) {
        log_line("Failed to load settings.");
        return;
    }
    log_line("Settings loaded successfully");
    speech::set_default_voice(voice_of(settings));
    // A missing or non-numeric rate becomes 200, the same number the first-run list stores.
    speech::set_default_rate(rate_of(settings).value_or(200));
}

Json AppManager::get_settings() {
    try {
        return read_settings(db_->db);
    } catch (const DbError&) {
        log_line("Failed to get settings.");
        // Built from the list alone, so callers still find the known keys when the table cannot be
        // read.
        Json fallback = Json::object();
        for (const auto& s : fallback_values())
            fallback[s.key] = s.value;
        return fallback;
    }
}

Json AppManager::save_app_settings(const Json& new_settings) {
    try {
        std::lock_guard<std::mutex> guard(db_->lock);
        // Keys are written one by one, so stored settings that new_settings does not mention keep
        // their values.
        for (const auto& [key, value] : new_settings.items()) {
            write(db_->db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                  {key, to_json_text(value)});
        }
    } catch (const DbError&) {
        log_line("Failed to save settings.");
        // An empty object marks the failure; a successful call returns at least the fallback keys.
        return Json::object();
    }
    save_store();
    speech::set_default_voice(voice_of(new_settings));
    speech::set_default_rate(rate_of(new_settings));
    // Reads back over the same connection, so the new values are returned even if the save thread
    // has not committed yet.
    return get_settings();
}

Json AppManager::get_ocr_cache(const std::string& sessions_id) {
    try {
        Statement st(db_->db, "SELECT value FROM ocr_cache WHERE key = ?");
        st.bind({sessions_id});
        if (!st.step())
            return Json::object();
        Json cache = decode_value(st.text(0));
        // A missing row, a null value and a read error all come back as an empty object, so
        // callers need not tell them apart.
        return cache.is_null() ? Json::object() : cache;
    } catch (const DbError&) {
        log_line("Failed to get ocr_cache.");
        return Json::object();
    }
}

void AppManager::set_ocr_cache(const std::string& sessions_id, const Json& cache_data) {
    try {
        std::lock_guard<std::mutex> guard(db_->lock);
        // Replaces the whole cache stored under this id; nothing is merged with the earlier value.
        write(db_->db, "INSERT OR REPLACE INTO ocr_cache (key, value) VALUES (?, ?)",
              {sessions_id, to_json_text(cache_data)});
    } catch (const DbError&) {
        log_line("Failed to set ocr_cache.");
        return;
    }
    save_store();
}

void AppManager::save_store() {
    // Captures the shared connection and not this, so the thread does not depend on the manager's
    // lifetime. It commits whatever is pending by then, including writes made after this call.
    std::thread([db = db_] {
        std::lock_guard<std::mutex> guard(db->lock);
        if (!db->db)
            return;  // the owner closed the connection, committing as it went
        try {
            commit(db->db);
            log_line("Database changes saved successfully");
        } catch (const DbError&) {
            log_line("An unexpected error occurred while saving database.");
        }
    }).detach();
}

void AppManager::clear_cache_data() {
    try {
        std::lock_guard<std::mutex> guard(db_->lock);
        write(db_->db, "DELETE FROM ocr_cache", {});
    } catch (const DbError&) {
        log_line("Failed to clear OCR cache.");
        return;
    }
    save_store();
    std::error_code ec;
    // The error_code forms keep file system errors from throwing out of this method; without a
    // temporary folder the database part still stands.
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        return;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Both ends of the name must match, so other programs' files in the shared folder are left
        // alone.
        if (name.starts_with("lumora_ocr_temp") && name.ends_with(".png")) {
            // A separate error code keeps one file that cannot be removed from ending the loop,
            // which stops when ec is set.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void AppManager::reset_all_settings() {
    try {
        // The lock is held across all deletes and inserts, so no save thread can commit in between
        // and leave the file with its settings emptied.
        std::lock_guard<std::mutex> guard(db_->lock);
        for (const char* table : {"settings", "bookmarks", "comments", "bookshelf", "ocr_cache"}) {
            // SQL parameters cannot stand for table names, so the name is concatenated; it comes
            // from the fixed list above.
            write(db_->db, std::string("DELETE FROM ") + table, {});
        }
        for (const auto& s : reset_values()) {
            write(db_->db, "INSERT INTO settings (key, value) VALUES (?, ?)",
                  {s.key, to_json_text(s.value)});
        }
    } catch (const DbError&) {
        log_line("Failed to reset settings.");
        return;
    }
    save_store();
    // Must run after the guard's scope has ended, because clear_cache_data locks the same
    // non-recursive mutex. The table is already empty by now; the call is needed for the temporary
    // images.
    clear_cache_data();
    speech::set_default_voice(std::nullopt);
    speech::set_default_rate(200);
}

std::vector<Json> AppManager::get_records(const char* table, const char* column,
                                          const std::string& id) {
    std::vector<Json> records;
    // Records come back sorted by their JSON text, not by time of adding. The table and column
    // names go into the SQL as they are, so pass constants.
    Statement st(db_->db, std::string("SELECT ") + column + " FROM " + table +
                              " WHERE Sessions_id = ? ORDER BY " + column);
    st.bind({id});
    while (st.step())
        records.push_back(decode_value(st.text(0)));
    return records;
}

void AppManager::add_record(const char* table, const std::string& id, const Json& record) {
    std::lock_guard<std::mutex> guard(db_->lock);
    // No columns are named, so the values follow the table's order: id first, then the record.
    // Adding an identical record again changes nothing and raises no error.
    write(db_->db, std::string("INSERT OR IGNORE INTO ") + table + " VALUES (?, ?)",
          {id, to_json_text(record)});
}

// Deletes the first record, in get_records order, whose member equals match; further matches stay.
// False means nothing was deleted, and the callers then skip the save.
bool AppManager::remove_record(const char* table, const char* column, const std::string& id,
                               const char* member, const std::string& match) {
    for (const auto& record : get_records(table, column, id)) {
        auto it = record.find(member);
        if (it == record.end() || !it->is_string() || it->get<std::string>() != match)
            continue;
        std::lock_guard<std::mutex> guard(db_->lock);
        // The row is found by its full text, so this depends on to_json_text turning the parsed
        // record back into exactly the text that add_record stored.
        write(db_->db,
              std::string("DELETE FROM ") + table + " WHERE Sessions_id = ? AND " + column + " = ?",
              {id, to_json_text(record)});
        return true;
    }
    return false;
}

std::vector<Json> AppManager::get_bookmarks(const std::string& sessions_id) {
    try {
        return get_records("bookmarks", "bookmark_data", sessions_id);
    } catch (const DbError&) {
        log_line("Failed to get bookmarks.");
        return {};
    }
}

void AppManager::add_bookmark(const std::string& sessions_id, const Json& bookmark_record) {
    try {
        add_record("bookmarks", sessions_id, bookmark_record);
    } catch (const DbError&) {
        log_line("Failed to add bookmark.");
        return;
    }
    save_store();
}

void AppManager::remove_bookmark(const std::string& sessions_id, const std::string& bookmark_name) {
    try {
        // Bookmarks are matched by the "name" member inside the JSON, so a record without a text
        // there is passed over.
        if (!remove_record("bookmarks", "bookmark_data", sessions_id, "name", bookmark_name))
            return;
    } catch (const DbError&) {
        log_line("Failed to remove bookmark.");
        return;
    }
    save_store();
}

std::vector<Json> AppManager::get_comments(const std::string& sessions_id) {
    try {
        return get_records("comments", "comment_data", sessions_id);
    } catch (const DbError&) {
        log_line("Failed to get comments.");
        return {};
    }
}

void AppManager::add_comment(const std::string& sessions_id, const Json& comment_record) {
    try {
        add_record("comments", sessions_id, comment_record);
    } catch (const DbError&) {
        log_line("Failed to add comment.");
        return;
    }
    save_store();
}

void AppManager::remove_comment(const std::string& sessions_id, const std::string& comment_text) {
    try {
        // Comments have no name, so the complete comment text is what identifies one.
        if (!remove_record("comments", "comment_data", sessions_id, "comment", comment_text))
            return;
    } catch (const DbError&) {
        log_line("Failed to remove comment.");
        return;
    }
    save_store();
}

std::vector<Json> AppManager::get_bookshelf() {
    try {
        std::vector<Json> rows;
        Statement st(db_->db, "SELECT Sessions_id, path, name FROM bookshelf");
        while (st.step()) {
            Json row = Json::object();
            row["Sessions_id"] = st.text(0);
            // The indexes follow the SELECT list, where path is 1 and name is 2, not the order of
            // the members here.
            row["name"] = st.text(2);
            row["path"] = st.text(1);
            rows.push_back(std::move(row));
        }
        log_line("get_bookshelf: fetched " + std::to_string(rows.size()) + " rows");
        return rows;
    } catch (const DbError& e) {
        log_line(std::string("Failed to get Library: ") + e.what());
        return {};
    }
}

bool AppManager::is_in_bookshelf(const std::string& sessions_id) {
    try {
        Statement st(db_->db, "SELECT 1 FROM bookshelf WHERE Sessions_id = ?");
        st.bind({sessions_id});
        // The query selects a constant, so a row's existence is the whole answer.
        return st.step();
    } catch (const DbError&) {
        log_line("Failed to check Library.");
        return false;
    }
}

void AppManager::add_to_bookshelf(const std::string& file_path) {
    // The key comes from fs_256, which remove_from_bookshelf also uses, so both must arrive at the
    // same id for an entry to be found. Adding an id again replaces its row.
    const std::string id = fs_256(file_path);
    log_line("add_to_bookshelf: Sessions_id=" + id + ", file_path=" + file_path);
    try {
        std::lock_guard<std::mutex> guard(db_->lock);
        write(db_->db,
              "INSERT OR REPLACE INTO bookshelf (Sessions_id, path, name) VALUES (?, ?, ?)",
              {id, file_path, fs::path(file_path).filename().string()});
    } catch (const DbError& e) {
        log_line(std::string("Failed to add to Library: ") + e.what());
        return;
    }
    save_store();
}

void AppManager::remove_from_bookshelf(const std::string& file_path) {
    remove_bookshelf_entry(fs_256(file_path));
}

// Serves callers that already hold an id, such as one from get_bookshelf, as well as the
// path-based removal above.
void AppManager::remove_bookshelf_entry(const std::string& sessions_id) {
    try {
        std::lock_guard<std::mutex> guard(db_->lock);
        write(db_->db, "DELETE FROM bookshelf WHERE Sessions_id = ?", {sessions_id});
    } catch (const DbError&) {
        log_line("Failed to remove from Library.");
        return;
    }
    save_store();
}

bool AppManager::execute(const std::string& sql, const std::vector<std::string>& params) {
    try {
        std::lock_guard<std::mutex> guard(db_->lock);
        // Joins the pending transaction and starts no save, so the change is committed by the next
        // save_store or by the destructor.
        write(db_->db, sql, params);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace lumora
