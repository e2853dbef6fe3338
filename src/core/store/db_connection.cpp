/*
 * Opens separate store connections and decides from a saved setting whether closing a window asks
 * first. confirm_exit_enabled takes the setting from the given AppManager or, without one, from
 * read_from_db, which opens a connection just for that read. Both routes judge the stored value
 * with truthy, and the failures they catch answer true, so an unreadable store costs a needless
 * question rather than an unasked close.
 */
#include "core/store/db_connection.h"

#include <sqlite3.h>

#include <stdexcept>

#include "core/store/app_manager.h"
#include "core/store/json_text.h"
#include "core/util/log.h"

namespace lumora {

void SqliteCloser::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

DbConnection get_db_connection(const std::string& db_path) {
    try {
        const std::string path = db_path.empty() ? get_store_path() : db_path;
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error, so no empty store appears here.
        const int rc = sqlite3_open_v2(path.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            // Waits up to 5 seconds for another connection's lock instead of failing at once with
            // SQLITE_BUSY.
            sqlite3_busy_timeout(db, 5000);
            return DbConnection(db);
        }
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // closing null does nothing.
        sqlite3_close(db);
    } catch (...) {
    }
    log_line("Error connecting to database");
    return nullptr;
}

namespace {

// A stored value taken as a boolean the way a dynamic language would:
// false, null, 0 and empty texts or collections are false.
bool truthy(const Json& v) {
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_null())
        return false;
    if (v.is_number())
        return v.get<double>() != 0.0;
    // The texts "false" and "0" count as true, being non-empty.
    if (v.is_string())
        return !v.get<std::string>().empty();
    return !v.empty();
}

bool read_from_db(const std::string& db_path) {
    DbConnection conn = get_db_connection(db_path);
    if (!conn)
        return true;
    sqlite3_stmt* st = nullptr;
    bool ask = true;
    try {
        if (sqlite3_prepare_v2(conn.get(), "SELECT value FROM settings WHERE key = ?", -1, &st,
                               nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(conn.get()));
        }
        sqlite3_bind_text(st, 1, "confirm_exit_enabled", -1, SQLITE_STATIC);
        // A missing row gives SQLITE_DONE, which is no error and leaves ask at true.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            auto value = parse_json_text(text ? text : "");
            if (!value)
                throw std::runtime_error("the stored value is not valid JSON");
            ask = truthy(*value);
        } else if (rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(conn.get()));
        }
    } catch (const std::exception& e) {
        log_line(std::string("Error accessing settings from DB: ") + e.what());
        ask = true;
    }
    // Reached after success and failure alike, and needed before conn is dropped on return:
    // sqlite3_close refuses a connection that still has statements. Finalizing null is harmless.
    sqlite3_finalize(st);
    return ask;
}

}  // namespace

bool confirm_exit_enabled(AppManager* app_manager, const std::string& db_path) {
    if (!app_manager)
        return read_from_db(db_path);
    try {
        const Json settings = app_manager->get_settings();
        auto it = settings.find("confirm_exit_enabled");
        return it == settings.end() ? true : truthy(*it);
    } catch (...) {
        log_line("Error accessing settings from app_manager.");
        return true;
    }
}

}  // namespace lumora
