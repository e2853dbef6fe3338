/*
 * Runs the settings store on real SQLite files in temporary data folders, from a first run through
 * reset and migration to damaged and read-only files. Helpers that open the file directly show
 * what has been committed, while the store's getters show what one instance sees. A write can
 * return before its commit is done, so tests close the instance or poll before they look from
 * outside. The speech defaults are checked along with the settings because the store hands them
 * on. Database failures show up as log lines and empty or fallback results, whereas a data folder
 * that cannot be had ends the process.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/file_utils.h"
#include "core/speech/speech.h"
#include "core/store/app_manager.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

using test::LogCapture;
using test::TempAppData;

// Direct look at the file, bypassing the store (what another process sees).
std::vector<std::vector<std::string>> rows(const fs::path& db_file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opened read-only, so looking at a store that does not exist cannot create it.
    sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Waits up to five seconds for a lock held by a store that is still committing, instead of
    // giving up at once.
    sqlite3_busy_timeout(db, 5000);
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    // A failed open or a bad statement gives an empty result, not an error, so "no rows" alone
    // does not prove that the table exists.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // SQLite returns a null pointer for an SQL NULL; the marker keeps it apart from an
                // empty string. The text is copied here because the pointer is only good until the
                // next step.
                row.push_back(t ? t : "<null>");
            }
            out.push_back(row);
        }
    }
    // Statements have to be finalized before the close, which would otherwise fail with busy;
    // finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Creates the database file if it is missing, which the migration test relies on, but not its
// folder. A failed ASSERT leaves only this helper, and the calling test goes on.
void exec_sql(const fs::path& db_file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_file.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    // sqlite3_exec runs several statements separated by semicolons, so one call can prepare a
    // whole state.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Waits until another instance's background commit is visible.
template <typename Pred>
bool eventually(Pred pred) {
    // 200 tries with 10 ms between them allow about two seconds, plus the time the checks
    // themselves take.
    for (int i = 0; i < 200; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The timestamp is fixed, so equal arguments give equal JSON text; the duplicate checks on
// bookmarks depend on that.
Json record(const std::string& name, int page, int position = 0) {
    Json r = Json::object();
    r["name"] = name;
    r["page"] = page;
    r["position"] = position;
    r["heading"] = "";
    r["timestamp"] = "2026-12-20 12:00:00";
    return r;
}

TEST(Store, FreshStoreHoldsTheTenFirstRunSettings) {
    TempAppData appdata;
    LogCapture log;
    AppManager store;
    EXPECT_EQ(store.store_path, appdata.store_file().string());
    EXPECT_TRUE(log.contains("Connected to database successfully"));
    EXPECT_TRUE(log.contains("Settings loaded successfully"));

    // Comparing the whole text pins the order of the keys and the difference between null, numbers
    // and booleans, not just the values.
    EXPECT_EQ(to_json_text(store.get_settings()),
              R"x({"default_translate_lang": "English", "theme_mode": "System Default", )x"
              R"x("default_voice_id": null, "default_rate": 200, "lang": "English (en)", )x"
              R"x("paragraphs": 5, "news_lang": "English", "speaker_enabled": true, )x"
              R"x("music_enabled": true, "confirm_exit_enabled": false})x");
    // Read from the file while the store is still open, so construction itself must have committed
    // the first-run rows.
    EXPECT_EQ(rows(appdata.store_file(), "SELECT key FROM settings").size(), 10u);
    EXPECT_EQ(speech::default_rate(), 200);
    // The stored null voice reaches the speech module as no voice at all.
    EXPECT_EQ(speech::default_voice(), std::nullopt);
}

TEST(Store, ResetLeavesElevenRowsAndEmptiesEveryOtherTable) {
    TempAppData appdata;
    // Held in an optional so that the store can be closed in the middle of the test; the reference
    // below must not be used after that.
    std::optional<AppManager> owner(std::in_place);
    AppManager& store = *owner;
    store.add_bookmark("id1", record("b", 1));
    Json comment = Json::object();
    comment["comment"] = "c";
    store.add_comment("id1", comment);
    Json cache = Json::object();
    cache["1"] = "text";
    store.set_ocr_cache("id1", cache);
    // Both values differ from the first-run ones, so the checks below can tell whether the reset
    // reached the speech module.
    store.save_app_settings({{"default_rate", 300}, {"default_voice_id", "gmw/en"}});

    store.reset_all_settings();

    const Json s = store.get_settings();
    // Reset does not restore the first-run state: music_enabled goes from true to false here, and
    // confirm_exit_enabled from false to true.
    EXPECT_EQ(s["music_enabled"], false);
    EXPECT_EQ(s["confirm_exit_enabled"], true);
    // This key is not among the ten first-run settings and accounts for the eleventh row.
    EXPECT_EQ(s["duvivovuv_lang"], "English");
    EXPECT_EQ(s["default_rate"], 200);
    EXPECT_EQ(speech::default_rate(), 200);
    EXPECT_EQ(speech::default_voice(), std::nullopt);
    owner.reset();  // commits everything before the file is read directly
    EXPECT_EQ(rows(appdata.store_file(), "SELECT key FROM settings").size(), 11u);
    for (const char* table : {"bookmarks", "comments", "bookshelf", "ocr_cache"}) {
        EXPECT_TRUE(rows(appdata.store_file(), std::string("SELECT * FROM ") + table).empty())
            << table;
    }
}

TEST(Store, ChangedSettingSurvivesANewConstructionAndUnknownKeysAreKept) {
    TempAppData appdata;
    {
        AppManager store;
        // The returned settings already hold the new values, including a key the store does not
        // define itself.
        const Json after = store.save_app_settings({{"theme_mode", "Dark"}, {"num_results", 7}});
        EXPECT_EQ(after["theme_mode"], "Dark");
        EXPECT_EQ(after["num_results"], 7);
    }
    // A second construction must fill in only what is missing; writing the first-run theme again
    // would undo "Dark".
    AppManager again;
    const Json s = again.get_settings();
    EXPECT_EQ(s["theme_mode"], "Dark");
    EXPECT_EQ(s["num_results"], 7);
}

TEST(Store, EmptyValueReadsNullAndMissingKeysReadTheirFallbacks) {
    TempAppData appdata;
    { AppManager create; }
    exec_sql(appdata.store_file(),
             "UPDATE settings SET value = '' WHERE key = 'theme_mode';"
             "UPDATE settings SET value = NULL WHERE key = 'lang';"
             "DELETE FROM settings WHERE key IN ('music_enabled', 'confirm_exit_enabled')");
    AppManager store;  // re-inserts the deleted keys with first-run values
    // Deleted again behind the open store, since construction has just put them back. The values
    // read below are the opposite of the first-run ones, so they can only come from the read
    // fallbacks.
    exec_sql(appdata.store_file(),
             "DELETE FROM settings WHERE key IN ('music_enabled', 'confirm_exit_enabled')");
    const Json s = store.get_settings();
    // An empty string and an SQL NULL both read as JSON null, and neither is replaced by a
    // default.
    EXPECT_TRUE(s["theme_mode"].is_null());
    EXPECT_TRUE(s["lang"].is_null());
    EXPECT_EQ(s["music_enabled"], false);
    EXPECT_EQ(s["confirm_exit_enabled"], true);
}

TEST(Store, SaveWithoutRateOrVoiceHandsTheEngineItsOwnDefaults) {
    TempAppData appdata;
    {
        AppManager store;
        store.save_app_settings({{"default_rate", 150}, {"default_voice_id", "gmw/en"}});
        EXPECT_EQ(speech::default_rate(), 150);
        EXPECT_EQ(speech::default_voice(), "gmw/en");
        // Saving without a rate or voice clears both in the speech module, although 150 and
        // "gmw/en" stay in the store, as the next construction shows.
        store.save_app_settings({{"theme_mode", "Light"}});
        EXPECT_EQ(speech::default_rate(), std::nullopt);
        EXPECT_EQ(speech::default_voice(), std::nullopt);
    }                  // closing commits; the detached commit may not have run yet
    AppManager again;  // construction pushes the stored values again
    EXPECT_EQ(speech::default_rate(), 150);
    EXPECT_EQ(speech::default_voice(), "gmw/en");
}

TEST(Store, BookmarksAreKeyedByTheirTextAndRemovedOneAtATime) {
    TempAppData appdata;
    AppManager store;
    store.add_bookmark("doc", record("same", 1));
    store.add_bookmark("doc", record("same", 1));  // identical: still one row
    store.add_bookmark("doc", record("same", 2));  // differs in a member: a second row
    store.add_bookmark("doc", record("other", 5));
    store.add_bookmark("elsewhere", record("same", 1));
    // Four adds for "doc" leave three rows, because the identical record is stored once.
    ASSERT_EQ(store.get_bookmarks("doc").size(), 3u);

    store.remove_bookmark("doc", "nothing");
    EXPECT_EQ(store.get_bookmarks("doc").size(), 3u);
    // Two rows carry this name, and one call takes away only the first of them in text order.
    store.remove_bookmark("doc", "same");
    const auto left = store.get_bookmarks("doc");
    ASSERT_EQ(left.size(), 2u);
    // byte order of the JSON text: page 1 sorts before page 2 and goes first
    EXPECT_EQ(left[0]["name"], "other");
    // "other" was added last but comes first, since its text sorts before "same"; the remaining
    // "same" is the one with page 2.
    EXPECT_EQ(left[1]["page"], 2);
    // Removal is limited to the given document, so the same record under another id stays.
    EXPECT_EQ(store.get_bookmarks("elsewhere").size(), 1u);
}

TEST(Store, BookmarkWrittenByAnEarlierRunIsRemovedByItsText) {
    TempAppData appdata;
    { AppManager create; }
    exec_sql(
        appdata.store_file(),
        R"(INSERT INTO bookmarks VALUES ('doc', '{"name": "\u0928\u092e", "page": 2, "position": 0.5}'))");
    AppManager store;
    // The name is passed as plain UTF-8, so it must be compared with the decoded value and not
    // with the escaped text in the row.
    store.remove_bookmark("doc", "नम");
    EXPECT_TRUE(store.get_bookmarks("doc").empty());
}

TEST(Store, CommentsFollowTheSameRules) {
    TempAppData appdata;
    AppManager store;
    Json c1 = Json::object();
    c1["comment"] = "note";
    c1["page"] = 1;
    Json c2 = c1;
    c2["page"] = 2;
    store.add_comment("doc", c1);
    store.add_comment("doc", c1);
    store.add_comment("doc", c2);
    store.remove_comment("doc", "note");
    // Three adds gave two rows, as two comments were identical; the removal then took the one with
    // page 1.
    ASSERT_EQ(store.get_comments("doc").size(), 1u);
    EXPECT_EQ(store.get_comments("doc")[0]["page"], 2);
}

TEST(Store, LibraryRowsAreKeyedByTheFileContent) {
    TempAppData appdata;
    test::TempDir files;
    // Different names with the same bytes, so both files have the same content hash and compete
    // for one row.
    const fs::path a = files.path() / "a.txt", copy = files.path() / "copy of a.txt";
    std::ofstream(a) << "same bytes";
    std::ofstream(copy) << "same bytes";
    AppManager store;
    LogCapture log;
    store.add_to_bookshelf(a.string());
    EXPECT_TRUE(log.contains("add_to_bookshelf: Sessions_id=" + fs_256(a.string()) +
                             ", file_path=" + a.string()));
    store.add_to_bookshelf(copy.string());  // same identity: replaces path and name
    auto shelf = store.get_bookshelf();
    ASSERT_EQ(shelf.size(), 1u);
    // The id is computed from the first file, yet name and path are those of the copy: the hash
    // decides which row it is, the last add decides what it says.
    EXPECT_EQ(to_json_text(shelf[0]), R"({"Sessions_id": ")" + fs_256(a.string()) +
                                          R"(", "name": "copy of a.txt", "path": ")" +
                                          copy.string() + "\"}");
    EXPECT_TRUE(log.contains("get_bookshelf: fetched 1 rows"));
    EXPECT_TRUE(store.is_in_bookshelf(fs_256(a.string())));

    // The temporary stream is closed at the end of the statement, so the new content is on disk
    // before the next call hashes it.
    std::ofstream(a) << "changed";
    store.remove_from_bookshelf(a.string());  // new content, new identity: nothing goes
    EXPECT_EQ(store.get_bookshelf().size(), 1u);
    // The copy still has the old bytes, so its hash names the row that the changed original could
    // no longer find.
    store.remove_bookshelf_entry(fs_256(copy.string()));
    EXPECT_TRUE(store.get_bookshelf().empty());

    // The identity comes from the content, so a file that cannot be read has none and the add
    // throws.
    EXPECT_THROW(store.add_to_bookshelf((files.path() / "missing").string()), std::runtime_error);
}

TEST(Store, ReAddingMovesALibraryRowToTheEnd) {
    TempAppData appdata;
    test::TempDir files;
    AppManager store;
    for (const char* n : {"one", "two"}) {
        // Each file contains its own name, which gives the two different hashes and therefore
        // separate rows.
        std::ofstream(files.path() / n) << n;
        store.add_to_bookshelf((files.path() / n).string());
    }
    // The shelf goes from one, two to two, one: adding a known file again does not keep its old
    // place.
    store.add_to_bookshelf((files.path() / "one").string());
    const auto shelf = store.get_bookshelf();
    ASSERT_EQ(shelf.size(), 2u);
    EXPECT_EQ(shelf[0]["name"], "two");
    EXPECT_EQ(shelf[1]["name"], "one");
}

TEST(Store, OcrCacheRoundTripsAndClearingRemovesOnlyOcrPngTempFiles) {
    TempAppData appdata;
    test::TempDir tmp;
    // Points the temporary folder at a private one, so clearing the cache cannot touch real files
    // of the user.
    test::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    AppManager store;
    EXPECT_TRUE(store.get_ocr_cache("doc").empty());
    Json cache = Json::object();
    // The dash and the umlaut check that text outside ASCII comes back unchanged.
    cache["2"] = "Seite zwei — ü";
    store.set_ocr_cache("doc", cache);
    EXPECT_EQ(store.get_ocr_cache("doc"), cache);

    // Only the first name has both the prefix and the .png ending; each of the others fails one of
    // the two conditions.
    for (const char* n : {"lumora_ocr_temp1.png", "lumora_ocr_temp1.jpg", "other.png"}) {
        std::ofstream(tmp.path() / n) << "x";
    }
    store.clear_cache_data();
    EXPECT_TRUE(store.get_ocr_cache("doc").empty());
    EXPECT_FALSE(fs::exists(tmp.path() / "lumora_ocr_temp1.png"));
    EXPECT_TRUE(fs::exists(tmp.path() / "lumora_ocr_temp1.jpg"));
    EXPECT_TRUE(fs::exists(tmp.path() / "other.png"));
}

TEST(Store, TwoInstancesSeeEachOthersCommittedWrites) {
    TempAppData appdata;
    AppManager a;
    AppManager b;
    a.save_app_settings({{"theme_mode", "Dark"}});
    // The save commits in the background, so the other instance is polled until it sees the value.
    EXPECT_TRUE(eventually([&] { return b.get_settings()["theme_mode"] == "Dark"; }));
    // b writes while a may still hold its pending commit: b waits, never fails
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        a.add_bookmark("doc", record("a", i));
        b.add_bookmark("doc", record("b", i));
    }
    // Names and page numbers make all 40 records distinct, so none merge. The polling covers b's
    // rows, which a sees only after they are committed.
    EXPECT_TRUE(eventually([&] { return a.get_bookmarks("doc").size() == 40u; }));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
}

TEST(Store, LibraryMigrationDropsOnlyATableMissingAColumn) {
    struct Case {
        const char* create;
        size_t rows_after;
    };
    // The first table lacks the name column, so it is dropped and its row is lost. The second has
    // all the needed columns plus one more, so it is kept with its row.
    for (const Case& c :
         {Case{"CREATE TABLE bookshelf (Sessions_id TEXT PRIMARY KEY, path TEXT)", 0},
          Case{"CREATE TABLE bookshelf (Sessions_id TEXT PRIMARY KEY, path TEXT, name TEXT, extra "
               "TEXT)",
               1}}) {
        TempAppData appdata;
        // SQLite creates a missing file but not a missing folder, and no store has run yet to make
        // it.
        fs::create_directories(appdata.store_file().parent_path());
        exec_sql(appdata.store_file(), c.create);
        exec_sql(appdata.store_file(),
                 "INSERT INTO bookshelf (Sessions_id, path) VALUES ('x', '/p')");
        { AppManager store; }
        EXPECT_EQ(rows(appdata.store_file(), "SELECT * FROM bookshelf").size(), c.rows_after)
            << c.create;
        // Either way the table has a name column afterwards: rebuilt in the first case, untouched
        // in the second.
        EXPECT_EQ(rows(appdata.store_file(),
                       "SELECT name FROM pragma_table_info('bookshelf') WHERE name = 'name'")
                      .size(),
                  1u);
    }
}

TEST(Store, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
    TempAppData appdata;
    fs::create_directories(appdata.store_file().parent_path());
    // Long enough to be read as a database header, but without the signature SQLite expects there.
    const std::string junk(3000, 'j');
    std::ofstream(appdata.store_file()) << junk;
    LogCapture log;
    {
        AppManager store;
        EXPECT_TRUE(log.contains("Failed to initialize database."));
        EXPECT_TRUE(log.contains("Failed to load settings."));
        EXPECT_EQ(store.get_settings()["confirm_exit_enabled"], true);  // the fallbacks alone
        EXPECT_TRUE(log.contains("Failed to get settings."));
        // The failed save returns an empty object, which tells it apart from a successful one that
        // returns the settings.
        EXPECT_TRUE(store.save_app_settings({{"theme_mode", "Dark"}}).empty());
        EXPECT_TRUE(store.get_bookmarks("d").empty());
        EXPECT_TRUE(store.get_bookshelf().empty());
        store.add_bookmark("d", record("x", 1));
        for (const char* line :
             {"Failed to save settings.", "Failed to get bookmarks.", "Failed to add bookmark."}) {
            EXPECT_TRUE(log.contains(line)) << line;
        }
    }
    // Read after the store is closed, so a write made while closing would show up as well.
    std::ifstream in(appdata.store_file());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

TEST(Store, AReadOnlyStoreKeepsItsRowsAndReportsWrites) {
    // Root ignores the permission bits, so the write below would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    TempAppData appdata;
    { AppManager create; }
    // Takes write permission from everyone, the owner included, while reading still works.
    chmod(appdata.store_file().c_str(), 0444);
    LogCapture log;
    {
        AppManager store;
        EXPECT_EQ(store.get_settings()["theme_mode"], "System Default");
        store.add_bookmark("d", record("x", 1));
        EXPECT_TRUE(log.contains("Failed to add bookmark."));
    }
    EXPECT_EQ(rows(appdata.store_file(), "SELECT key FROM settings").size(), 10u);
}

TEST(StoreDeathTest, NoFolderForTheStoreEndsTheProcessWithStatusOne) {
    // All three variables are unset together, so that none of them can still supply a folder.
    test::ScopedEnv no_appdata("APPDATA", std::nullopt);
    test::ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    test::ScopedEnv no_home("HOME", std::nullopt);
    // EXPECT_EXIT runs the statement in a child process, so the exit ends that child and not the
    // test run.
    EXPECT_EXIT({ AppManager store; }, testing::ExitedWithCode(1), "");
}

TEST(StoreDeathTest, AnUncreatableFolderEndsTheProcessWithStatusOne) {
    test::TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    // A path below a regular file cannot be created as a folder, whatever the permissions, so this
    // works for root too.
    test::ScopedEnv appdata("APPDATA", (dir.path() / "file").string());  // a file, not a folder
    EXPECT_EXIT({ AppManager store; }, testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace lumora
