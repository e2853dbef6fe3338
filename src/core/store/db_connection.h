#pragma once
#include <memory>
#include <string>

struct sqlite3;

namespace lumora {

class AppManager;

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
// A connection of its own to the store file, closed when dropped.
using DbConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens a connection of its own to an existing store file (db_path empty:
// get_store_path()). On failure prints "Error connecting to database" and
// returns null. Any thread. Never throws.
DbConnection get_db_connection(const std::string& db_path = "");

// Whether closing a window should ask first (the confirm_exit_enabled
// setting). With a store: its settings (absent: true; a failure prints
// "Error accessing settings from app_manager."). Without one: the settings
// row read through a connection of its own (a failure, invalid JSON
// included, prints "Error accessing settings from DB: {error}"). Every
// failure answers true: the question is asked. Any thread. Never throws.
bool confirm_exit_enabled(AppManager* app_manager, const std::string& db_path = "");

}  // namespace lumora
