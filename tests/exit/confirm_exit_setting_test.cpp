/*
 * Checks how the stored answer to "ask before exit?" is found, both straight from the database
 * file when no store is passed and through a store object. The file tests first build and drop an
 * AppManager so that the settings table exists, then change its row with plain SQLite calls. That
 * way they can plant text which is not valid JSON. A missing row, a missing file or unreadable
 * text must all lead to asking.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/store/app_manager.h"
#include "core/store/db_connection.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace lumora {
namespace {

// Replaces the row left by the previous case and closes its own connection, so the read that
// follows opens the file afresh. The value is stored as given, with no JSON encoding.
void put_row(const std::string& db_file, const char* value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_file.c_str(), &db), SQLITE_OK);
    // Waits up to five seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", -1, &st,
                       nullptr);
    // SQLITE_STATIC makes no copy, so the text must outlive the statement; the literal and the
    // caller's string both do.
    sqlite3_bind_text(st, 1, "confirm_exit_enabled", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, value, -1, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // The statement must go first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(ConfirmExitSetting, ReadFromTheStoreFileWithoutAStore) {
    test::TempAppData appdata;
    { AppManager create_tables; }
    const std::string db = appdata.store_file().string();
    struct Case {
        const char* stored;
        bool ask;
        const char* log;
    };
    // The stored text is read as JSON: the number 0 counts as false, while broken JSON gives true
    // and one log line.
    const Case cases[] = {
        {"false", false, nullptr},
        {"true", true, nullptr},
        {"0", false, nullptr},
        {"{not json", true, "Error accessing settings from DB: "},
    };
    for (const Case& c : cases) {
        put_row(db, c.stored);
        // Capture starts after the row is written, so it holds only what the read logs.
        test::LogCapture log;
        EXPECT_EQ(confirm_exit_enabled(nullptr), c.ask) << c.stored;
        if (c.log) {
            ASSERT_EQ(log.lines().size(), 1u) << c.stored;
            // rfind from position 0 returns 0 only when the line starts with the text; the rest of
            // the message is left open.
            EXPECT_EQ(log.lines()[0].rfind(c.log, 0), 0u) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.stored;
        }
    }
}

TEST(ConfirmExitSetting, MissingRowOrFileAsks) {
    test::TempAppData appdata;
    { AppManager create_tables; }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(appdata.store_file().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "DELETE FROM settings WHERE key = 'confirm_exit_enabled'", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    test::LogCapture log;
    EXPECT_TRUE(confirm_exit_enabled(nullptr));
    // The second argument names another database file, here one that does not exist.
    EXPECT_TRUE(confirm_exit_enabled(nullptr, (appdata.path() / "absent.db").string()));
    EXPECT_TRUE(log.contains("Error connecting to database"));
}

TEST(ConfirmExitSetting, ReadFromAGivenStore) {
    test::TempAppData appdata;
    AppManager store;
    store.save_app_settings({{"confirm_exit_enabled", false}});
    EXPECT_FALSE(confirm_exit_enabled(&store));
    store.save_app_settings({{"confirm_exit_enabled", true}});
    EXPECT_TRUE(confirm_exit_enabled(&store));
}

}  // namespace
}  // namespace lumora
