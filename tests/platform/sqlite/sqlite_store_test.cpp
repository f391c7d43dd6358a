/*
 * Runs the key-value save store on real files and checks the result both through the store and
 * through a separate SQLite connection. Values live in memory until a flush hands them over as one
 * transaction, which is committed by the flush itself or by a writer thread; tests that hold for
 * both run once for each. A test that looks at the file must therefore first wait for the write or
 * close the store. A file that is no valid store is moved aside with its bytes kept, while a file
 * that is merely locked makes opening throw.
 */
#include "platform/sqlite/sqlite_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

namespace {

// A file that is missing or cannot be opened gives an empty string, so callers that depend on the
// content check that it is not empty.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is flushed and closed when the function returns, so a store opened next sees all the
// bytes. Whatever the file held before is cut off.
void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A connection of our own, the way another process (or a forensic look) sees the file.
class RawDb {
public:
    // It waits for the store's own writes as another process would, so that taking its lock never
    // fails only because the store's writer thread was in the middle of one.
    explicit RawDb(const fs::path& path) {
        // SQLite creates a missing file, which lets tests build a database from nothing through
        // this class. The directory has to exist already.
        EXPECT_EQ(sqlite3_open(path.string().c_str(), &m_db), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    // A copy would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // A failed ASSERT leaves this function but not the test that called it, which goes on with its
    // next line.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    // Rows come sorted by key so that they can be compared as a list. If the query cannot be
    // prepared the statement stays null, stepping it gives no row, and the result is empty next to
    // the reported failure.
    std::vector<std::pair<std::string, long long>> Rows() {
        std::vector<std::pair<std::string, long long>> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, "SELECT key, value FROM kv ORDER BY key", -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The length comes from SQLite and not from a terminator, so a key with a NUL inside
            // is read whole. Values are read as 64 bits, so one beyond an int would not be cut
            // down unnoticed.
            rows.emplace_back(std::string(text, size_t(sqlite3_column_bytes(statement, 0))), sqlite3_column_int64(statement, 1));
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite, the test and the process id all go into the directory name, so tests running
        // at the same time in separate processes do not touch each other's files.
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';  // parameterised tests are named Suite/Test/Param
        m_root = fs::temp_directory_path() / ("tiffin-store-" + name + "-" + std::to_string(getpid()));
        // Files left by an earlier run that had the same process id would otherwise be opened as
        // this test's save.
        fs::remove_all(m_root);
        m_dir = m_root / "data" / "tiffin";  // parents are created too
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Directory and write mode are read at the time of the call, so a test can change m_dir or
    // m_writes before it opens. The warning callback holds a pointer to the fixture, so the store
    // must be gone before the fixture is.
    std::unique_ptr<SqliteStore> Open(int busyTimeoutMs = SqliteStore::kDefaultBusyTimeoutMs) {
        return std::make_unique<SqliteStore>(
            m_dir, [this](const std::string& message) { m_warnings.push_back(message); }, busyTimeoutMs, m_writes);
    }
    fs::path SavePath() const { return m_dir / "save.sqlite"; }
    // Files moved aside are numbered from 1, as in save.sqlite.corrupt-1.
    fs::path Moved(int n) const { return m_dir / ("save.sqlite.corrupt-" + std::to_string(n)); }

    fs::path m_root, m_dir;
    std::vector<std::string> m_warnings;
    SqliteStore::Writes m_writes = SqliteStore::kDefaultWrites;
};

// What a flush promises holds whoever writes: the writer thread or the flush itself.
class SqliteStoreWritesTest : public SqliteStoreTest, public ::testing::WithParamInterface<SqliteStore::Writes> {
protected:
    // The base part sets up the paths; after it the mode comes from the test parameter, so Open
    // passes it on without each test having to name it.
    void SetUp() override {
        SqliteStoreTest::SetUp();
        m_writes = GetParam();
    }
};

// A build without threads (the browser's) has only the inline writes.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TIFFIN_STORE_TEST_THREADS 0
#else
#define TIFFIN_STORE_TEST_THREADS 1
#endif

INSTANTIATE_TEST_SUITE_P(Writes, SqliteStoreWritesTest,
#if TIFFIN_STORE_TEST_THREADS
                         ::testing::Values(SqliteStore::Writes::OnWriterThread, SqliteStore::Writes::Inline),
#else
                         ::testing::Values(SqliteStore::Writes::Inline),
#endif
                         [](const ::testing::TestParamInfo<SqliteStore::Writes>& info) {
                             // The returned text becomes the last part of the test's name, where
                             // gtest accepts letters, digits and underscores.
                             return std::string(info.param == SqliteStore::Writes::Inline ? "Inline" : "OnWriterThread");
                         });

// The inner block destroys the store before the file is opened again. Flush alone may not have
// finished the write by then, but closing the store completes it.
TEST_P(SqliteStoreWritesTest, ValuesSurviveReopen) {
    {
        auto store = Open();
        EXPECT_TRUE(fs::is_directory(m_dir));
        store->SetInt("MiniLevelNumber", 2);
        store->SetInt("Coins", 1250);
        store->SetInt("Min", INT_MIN);
        store->SetInt("Max", INT_MAX);
        store->SetInt("Coins", 1300);  // the last write wins
        store->Flush();
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("MiniLevelNumber", 0), 2);
    EXPECT_EQ(store->GetInt("Min", 0), INT_MIN);
    EXPECT_EQ(store->GetInt("Max", 0), INT_MAX);
    // Entries come in byte order of their keys, so "Min" stands before "MiniLevelNumber". "Coins"
    // appears once, with its last value.
    EXPECT_THAT(store->Entries(), ElementsAre(Pair("Coins", 1300), Pair("Max", INT_MAX), Pair("Min", INT_MIN), Pair("MiniLevelNumber", 2)));
    EXPECT_TRUE(store->movedAsideTo().empty());
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(SqliteStoreTest, MissingKeysGiveTheDefault) {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("Coins", 7), 7);
    EXPECT_EQ(store->GetInt("Coins", -1), -1);
    // A stored zero is a value like any other: the key exists from now on and the default of 7 is
    // no longer given.
    store->SetInt("Coins", 0);
    EXPECT_TRUE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("Coins", 7), 0);
    EXPECT_FALSE(store->HasKey("coins"));  // keys are case-sensitive
}

TEST_P(SqliteStoreWritesTest, FlushWritesEveryDirtyKeyInOneTransaction) {
    auto store = Open();
    store->WaitUntilWritten();  // the writer thread makes a fresh file first
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    EXPECT_TRUE(RawDb(SavePath()).Rows().empty()) << "nothing reaches the file before a flush";

    // Counters are compared as differences, so the work of creating the file is left out.
    const auto before = store->stats();
    store->FlushAndWait();
    EXPECT_EQ(store->stats().commits - before.commits, 1u);
    EXPECT_THAT(RawDb(SavePath()).Rows(), ElementsAre(Pair("a", 1), Pair("b", 2), Pair("c", 3)));

    // Only what changed since is written, again in one transaction.
    store->SetInt("b", 20);
    store->SetInt("d", 4);
    const auto again = store->stats();
    // FlushIfDirty returns true when it had something to write. It may return before the commit,
    // so the counters are read after WaitUntilWritten.
    EXPECT_TRUE(store->FlushIfDirty());
    store->WaitUntilWritten();
    EXPECT_EQ(store->stats().commits - again.commits, 1u);
    EXPECT_EQ(store->stats().statements - again.statements, 4u);  // BEGIN, two upserts, COMMIT
    EXPECT_THAT(RawDb(SavePath()).Rows(), ElementsAre(Pair("a", 1), Pair("b", 20), Pair("c", 3), Pair("d", 4)));
}

TEST_P(SqliteStoreWritesTest, IdleFlushRunsNoSql) {
    auto store = Open();
    store->SetInt("Coins", 5);
    store->FlushAndWait();
    // The bytes are taken after FlushAndWait, when no write is still under way. Both files are
    // compared because a commit goes to the WAL first and may leave the main file as it was.
    const auto walBefore = ReadBytes(m_dir / "save.sqlite-wal");
    const auto mainBefore = ReadBytes(SavePath());
    const auto before = store->stats();

    EXPECT_FALSE(store->FlushIfDirty());
    store->FlushAndWait();
    store->SetInt("Coins", 5);  // the same value changes nothing
    EXPECT_FALSE(store->isDirty());
    EXPECT_FALSE(store->FlushIfDirty());
    store->WaitUntilWritten();

    EXPECT_EQ(store->stats().statements, before.statements);
    EXPECT_EQ(store->stats().commits, before.commits);
    EXPECT_EQ(ReadBytes(m_dir / "save.sqlite-wal"), walBefore);
    EXPECT_EQ(ReadBytes(SavePath()), mainBefore);
}

TEST_P(SqliteStoreWritesTest, DeleteAllThenReopenIsEmpty) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->Flush();
        // Memory is emptied at once, while the file keeps its rows until the next flush.
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->Entries().empty());
        // No key is left to write, yet the store counts as dirty, because the deletion itself
        // still has to reach the file.
        EXPECT_TRUE(store->FlushIfDirty());
    }
    EXPECT_TRUE(Open()->Entries().empty());
}

TEST_P(SqliteStoreWritesTest, KeysSetAfterDeleteAllSurviveIt) {
    {
        auto store = Open();
        store->SetInt("old", 1);
        store->FlushAndWait();
        store->DeleteAll();
        store->SetInt("new", 2);
        store->SetInt("old", 1);  // gone in memory, so this is a real write
        const auto before = store->stats();
        store->FlushAndWait();
        // The deletion and both new keys share one transaction. The deletion has to come first in
        // it, or it would take the new rows along.
        EXPECT_EQ(store->stats().commits - before.commits, 1u);
    }
    EXPECT_THAT(Open()->Entries(), ElementsAre(Pair("new", 2), Pair("old", 1)));
}

// Each key gets its position plus one as its value, from 1 to 9, so neither the default of -1 nor
// a zero can pass for a stored value.
TEST_P(SqliteStoreWritesTest, KeysAreDataNotSql) {
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "a;b",
        "x'); DROP TABLE kv; --",
        "'; DELETE FROM kv WHERE '1'='1",
        "",
        "Ünïcödé ключ 鍵",
        std::string("nul\0inside", 10),
        "%_\\",
    };
    {
        auto store = Open();
        for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], int(i) + 1);
        store->Flush();
        // A second flush after the odd keys shows that the table is still there and can be
        // written.
        store->SetInt("after", 99);
        store->Flush();
    }
    auto store = Open();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetInt(keys[i], -1), int(i) + 1) << keys[i];
    // Nine keys plus "after" make 10 entries. Two keys merged into one, or one cut short into
    // another, would lower the count.
    EXPECT_EQ(store->Entries().size(), keys.size() + 1);
    EXPECT_EQ(store->GetInt("nul", -1), -1);  // an embedded NUL does not cut the key short
    EXPECT_EQ(RawDb(SavePath()).Rows().size(), keys.size() + 1);
}

TEST_F(SqliteStoreTest, ObserverSeesEveryWriteInOrder) {
    auto store = Open();
    std::vector<std::pair<std::string, int>> seen;
    // The callback runs within SetInt, before any flush. DeleteAll does not call it, which is why
    // five entries are expected from six calls.
    store->onWrite = [&](std::string_view key, int value) { seen.emplace_back(key, value); };
    store->SetInt("b", 1);
    store->SetInt("a", 2);
    store->SetInt("b", 1);  // unchanged, still a write the trace shows
    store->SetInt("b", 3);
    store->DeleteAll();
    store->SetInt("a", 2);
    EXPECT_THAT(seen, ElementsAre(Pair("b", 1), Pair("a", 2), Pair("b", 1), Pair("b", 3), Pair("a", 2)));
}

TEST_F(SqliteStoreTest, GarbageFileIsMovedAsideAndTheStoreStartsEmpty) {
    fs::create_directories(m_dir);
    const std::string garbage = "this is not a database, it is a lunch box\n" + std::string(3000, '\x5a');
    WriteBytes(SavePath(), garbage);

    auto store = Open();
    EXPECT_EQ(store->movedAsideTo(), Moved(1).string());
    ASSERT_EQ(m_warnings.size(), 1u);
    // The warning has to name the new file, since that is how a user can find the old save again.
    EXPECT_THAT(m_warnings[0], HasSubstr(Moved(1).string()));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(ReadBytes(Moved(1)), garbage);

    // The fresh file works.
    store->SetInt("Coins", 3);
    store->Flush();
    // The first store is closed before the next one opens. Assigning Open() directly would open
    // the second while the first still held the file.
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("Coins", 0), 3);
    EXPECT_TRUE(store->movedAsideTo().empty());
}

TEST_F(SqliteStoreTest, EachInvalidFileGetsTheNextFreeName) {
    fs::create_directories(m_dir);
    WriteBytes(SavePath(), "first garbage, long enough to be more than a header of a database file....");
    // The store is a temporary and closes at the end of this statement, so the next WriteBytes
    // replaces a file that nobody has open.
    EXPECT_EQ(Open()->movedAsideTo(), Moved(1).string());
    WriteBytes(SavePath(), "second garbage, long enough to be more than a header of a database file...");
    EXPECT_EQ(Open()->movedAsideTo(), Moved(2).string());
    fs::remove(Moved(1));  // the first free number, not one past the highest
    WriteBytes(SavePath(), "third garbage, long enough to be more than a header of a database file....");
    EXPECT_EQ(Open()->movedAsideTo(), Moved(1).string());
    EXPECT_THAT(ReadBytes(Moved(2)), HasSubstr("second"));
    EXPECT_THAT(ReadBytes(Moved(1)), HasSubstr("third"));
}

TEST_F(SqliteStoreTest, StaleWalTravelsWithTheInvalidFile) {
    fs::create_directories(m_dir);
    WriteBytes(SavePath(), std::string(4096, '\x01'));
    // SQLite finds a WAL by the name of its database, so an old one left behind would sit next to
    // the fresh file as if it belonged to it.
    WriteBytes(m_dir / "save.sqlite-wal", "old wal");
    auto store = Open();
    EXPECT_EQ(store->movedAsideTo(), Moved(1).string());
    EXPECT_EQ(ReadBytes(Moved(1)), std::string(4096, '\x01'));
    // The suffix follows the number, so the moved database and its WAL still go together by name.
    EXPECT_EQ(ReadBytes(m_dir / "save.sqlite.corrupt-1-wal"), "old wal");
    store->SetInt("a", 1);
    store->FlushAndWait();
    EXPECT_THAT(RawDb(SavePath()).Rows(), ElementsAre(Pair("a", 1)));
}

// Databases that are not our store, each made by SQL on an empty file.
struct InvalidDatabase {
    // This is used as the test's name, so it must consist of letters, digits or underscores.
    const char* name;
    const char* sql;
};

class SqliteStoreInvalidDatabaseTest : public SqliteStoreTest, public ::testing::WithParamInterface<InvalidDatabase> {};

TEST_P(SqliteStoreInvalidDatabaseTest, IsMovedAsideWithItsBytesKept) {
    fs::create_directories(m_dir);
    {
        // The connection is closed before the bytes are read, so that the file is complete and is
        // not locked when the store opens it.
        RawDb raw(SavePath());
        raw.Exec(GetParam().sql);
    }
    const std::string bytes = ReadBytes(SavePath());
    // An empty file counts as a fresh store and would not be moved aside, so the comparison below
    // would show nothing.
    ASSERT_FALSE(bytes.empty());

    auto store = Open();
    EXPECT_EQ(store->movedAsideTo(), Moved(1).string());
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_THAT(m_warnings[0], HasSubstr(Moved(1).string()));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(ReadBytes(Moved(1)), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, SqliteStoreInvalidDatabaseTest,
    ::testing::Values(InvalidDatabase{"OtherTable", "CREATE TABLE scores (player TEXT, points INTEGER)"},
                      InvalidDatabase{"MissingValueColumn", "CREATE TABLE kv (key TEXT PRIMARY KEY)"},
                      InvalidDatabase{"RenamedColumns", "CREATE TABLE kv (name TEXT PRIMARY KEY, number INTEGER)"},
                      InvalidDatabase{"ExtraColumn", "CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER, note TEXT)"},
                      InvalidDatabase{"TextValueColumn", "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT)"},
                      InvalidDatabase{"KeyNotPrimary", "CREATE TABLE kv (key TEXT, value INTEGER)"},
                      InvalidDatabase{"ViewNamedKv", "CREATE TABLE t (key TEXT, value INTEGER); CREATE VIEW kv AS SELECT * FROM t"}),
    [](const ::testing::TestParamInfo<InvalidDatabase>& info) { return std::string(info.param.name); });

// One damaged entry costs only itself: it is dropped with a warning that names it, in the file too,
// and every other key is kept.
TEST_F(SqliteStoreTest, ADamagedEntryIsDroppedAndTheRestOfTheSaveIsKept) {
    // The row is pasted into an INSERT behind a good one. The value column is declared INTEGER,
    // but SQLite still stores text, fractions or raw bytes that it cannot turn into a whole
    // number, so such rows can exist in a table with the right columns.
    struct Case {
        const char* row;
        const char* warning;
    };
    const Case cases[] = {
        {"('a', 'lots')", "save key \"a\" holds text, not a number"},
        {"('a', 1.5)", "save key \"a\" holds a fractional number, not a whole one"},
        {"('a', NULL)", "save key \"a\" holds nothing"},
        {"('a', x'00ff')", "save key \"a\" holds raw bytes, not a number"},
        {"(x'00ff', 1)", "a save entry whose key is raw bytes, not text"},
        {"('a', 4294967296)", "save key \"a\" holds 4294967296, beyond a 32-bit whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // All cases run in one test and share its directory, so each starts by removing the file
        // of the one before.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        {
            RawDb raw(SavePath());
            raw.Exec(std::string("CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER); INSERT INTO kv VALUES ('Coins', 40), ") + c.row);
        }
        // Warnings gather in the fixture across cases, and the check below expects exactly one for
        // this case.
        m_warnings.clear();
        {
            auto store = Open();
            EXPECT_EQ(store->movedAsideTo(), "");
            ASSERT_EQ(m_warnings.size(), 1u);
            EXPECT_THAT(m_warnings[0], HasSubstr(c.warning));
            EXPECT_THAT(store->Entries(), ElementsAre(Pair("Coins", 40)));
            // This reads the file while the store is still open and before the test has flushed
            // anything, so the damaged row must have been removed by opening the store.
            const SqliteStore::Saved saved = SqliteStore::ReadSaved(m_dir);
            EXPECT_THAT(saved.entries, ElementsAre(Pair("Coins", 40)));
            EXPECT_TRUE(saved.damaged.empty()) << "the damaged entry left the file too";
        }
        EXPECT_THAT(RawDb(SavePath()).Rows(), ElementsAre(Pair("Coins", 40)));
    }
}

TEST_F(SqliteStoreTest, TruncatedDatabaseIsMovedAside) {
    {
        auto store = Open();
        for (int i = 0; i < 2000; ++i) store->SetInt("a fairly long key to fill pages " + std::to_string(i), i);
        store->Flush();
    }
    ASSERT_FALSE(fs::exists(m_dir / "save.sqlite-wal")) << "a clean close folds the WAL into the file";
    const auto size = fs::file_size(SavePath());
    // Half of more than 16384 bytes still leaves over 8192, so the start of the file stays whole
    // and the damage lies in what is missing behind it.
    ASSERT_GT(size, 16384u);
    fs::resize_file(SavePath(), size / 2);
    const std::string bytes = ReadBytes(SavePath());

    auto store = Open();
    EXPECT_EQ(store->movedAsideTo(), Moved(1).string());
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(ReadBytes(Moved(1)), bytes);
}

TEST_F(SqliteStoreTest, CorruptPagesAreMovedAside) {
    {
        auto store = Open();
        // There is no flush here: the store writes its keys when it closes at the end of this
        // block.
        for (int i = 0; i < 2000; ++i) store->SetInt("key " + std::to_string(i), i);
    }
    std::string bytes = ReadBytes(SavePath());
    ASSERT_GT(bytes.size(), 8192u);
    // 64 bytes are overwritten in each block of 4096 after the first, at offsets 4196, 8292 and so
    // on. The first block stays intact, so the file still begins like a database and the damage
    // shows only deeper in. Its length does not change.
    for (size_t i = 4096 + 100; i < bytes.size(); i += 4096) bytes.replace(i, 64, 64, '\xee');
    WriteBytes(SavePath(), bytes);

    auto store = Open();
    EXPECT_EQ(store->movedAsideTo(), Moved(1).string());
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_EQ(ReadBytes(Moved(1)), bytes);
}

// SQLite takes a file of zero bytes for an empty database, so there is nothing to move aside or
// warn about.
TEST_F(SqliteStoreTest, EmptyFileIsAFreshStore) {
    fs::create_directories(m_dir);
    WriteBytes(SavePath(), "");
    auto store = Open();
    EXPECT_TRUE(store->movedAsideTo().empty());
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(SqliteStoreTest, UncreatableDirectoryThrowsNamingIt) {
    fs::create_directories(m_root);
    WriteBytes(m_root / "file", "a regular file");
    // The parent is a regular file, so the directory cannot be created. TearDown still cleans up,
    // as it removes m_root and not m_dir.
    m_dir = m_root / "file" / "tiffin";
    // The exception is caught by hand because the test looks at its message as well as its type.
    try {
        Open();
        FAIL() << "expected StorageError";
    } catch (const StorageError& e) { EXPECT_THAT(e.what(), HasSubstr(m_dir.string())); }
}

TEST_F(SqliteStoreTest, SaveFileThatIsADirectoryThrows) {
    fs::create_directories(SavePath());
    try {
        Open();
        FAIL() << "expected StorageError";
    } catch (const StorageError& e) { EXPECT_THAT(e.what(), HasSubstr(m_dir.string())); }
    EXPECT_TRUE(fs::is_directory(SavePath())) << "not a file we may move aside";
}

TEST_P(SqliteStoreWritesTest, FailedFlushKeepsTheValuesAndRetries) {
    // The short timeout lets a blocked write fail quickly, instead of waiting as long as the
    // default allows.
    auto store = Open(/*busyTimeoutMs=*/50);
    store->SetInt("kept", 1);
    store->FlushAndWait();
    {
        RawDb other(SavePath());
        other.Exec("BEGIN IMMEDIATE");  // another process holds the write lock past our timeout
        store->SetInt("a", 2);
        // The deletion falls between two writes, so the retry must end with b alone. Keeping "a"
        // or "kept" would mean that the order was lost.
        store->DeleteAll();
        store->SetInt("b", 3);
        try {
            store->FlushAndWait();
            FAIL() << "expected StorageError";
        } catch (const StorageError& e) { EXPECT_THAT(e.what(), HasSubstr(m_dir.string())); }
        EXPECT_TRUE(store->isDirty());
        EXPECT_THAT(store->Entries(), ElementsAre(Pair("b", 3)));
        // With the lock still held the second attempt has to fail too; the first failure must not
        // have marked the values as written.
        EXPECT_THROW(store->FlushAndWait(), StorageError);
        other.Exec("ROLLBACK");
    }
    // No value has been set since the failure, so what makes the store dirty here is the work that
    // failed.
    EXPECT_TRUE(store->FlushIfDirty());
    store->WaitUntilWritten();
    EXPECT_FALSE(store->isDirty());
    store.reset();
    EXPECT_THAT(Open()->Entries(), ElementsAre(Pair("b", 3)));
}

// The game thread hands transactions over and goes on; one that fails comes back, with all those
// handed over after it, at the next flush, and a retry writes them in their order.
#if TIFFIN_STORE_TEST_THREADS
TEST_F(SqliteStoreTest, TheWriterThreadReportsAFailureAtTheNextFlushAndLosesNothing) {
    // The mode is set before Open, since this test is not run for each mode and depends on the
    // thread.
    m_writes = SqliteStore::Writes::OnWriterThread;
    auto store = Open(/*busyTimeoutMs=*/500);  // long enough that the failure comes after the second flush
    store->SetInt("old", 1);
    store->FlushAndWait();
    {
        RawDb other(SavePath());
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("a", 1);
        store->Flush();  // does not wait for the disk, so cannot know yet
        // This goes into a second transaction, behind the one that writes "a". Retried in the
        // wrong order, "a" would be written after the deletion and turn up in the final rows.
        store->DeleteAll();
        store->SetInt("c", 3);
        store->Flush();
        // This value has not been handed over when the failure comes back, so it must be kept next
        // to the two failed transactions.
        store->SetInt("d", 4);
        EXPECT_THROW(store->WaitUntilWritten(), StorageError);
        EXPECT_TRUE(store->isDirty());
        other.Exec("ROLLBACK");
    }
    store->FlushAndWait();
    EXPECT_THAT(RawDb(SavePath()).Rows(), ElementsAre(Pair("c", 3), Pair("d", 4)));
    EXPECT_THAT(store->Entries(), ElementsAre(Pair("c", 3), Pair("d", 4)));
}

// The game never waits for the disk while it plays: a write the writer gave up on is reported by
// one of the per-frame flushes that follow, not only when the game closes.
TEST_F(SqliteStoreTest, AFailedBackgroundWriteIsReportedByAFlushThatDoesNotWait) {
    m_writes = SqliteStore::Writes::OnWriterThread;
    auto store = Open(/*busyTimeoutMs=*/20);
    RawDb other(SavePath());
    other.Exec("BEGIN IMMEDIATE");
    store->SetInt("a", 1);
    store->Flush();
    bool reported = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A deadline in real time ends the loop, because how many frames pass before the writer gives
    // up depends on the machine. The value changes with each frame, so each flush has something
    // new to write.
    for (int frame = 2; !reported && std::chrono::steady_clock::now() < giveUp; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        store->SetInt("frame", frame);
        try {
            store->Flush();
        } catch (const StorageError&) { reported = true; }
    }
    EXPECT_TRUE(reported) << "no flush in 10 s said the save could not be written";
    other.Exec("ROLLBACK");
    store->FlushAndWait();
    // The save also holds "frame" with a number that varies from run to run, so the check asks for
    // "a" alone.
    EXPECT_THAT(RawDb(SavePath()).Rows(), ::testing::Contains(Pair("a", 1))) << "the failed write is written on the retry";
}
#endif

TEST_F(SqliteStoreTest, BusyFileAtOpenThrowsAndIsNotMovedAside) {
    {
        auto store = Open();
        store->SetInt("a", 1);
    }
    RawDb other(SavePath());
    other.Exec("BEGIN IMMEDIATE");
    // A lock held by another process says nothing about the file's content, so opening must fail
    // without treating the save as damaged. Moving it aside here would lose a good save.
    EXPECT_THROW(Open(/*busyTimeoutMs=*/50), StorageError);
    other.Exec("ROLLBACK");
    EXPECT_FALSE(fs::exists(Moved(1)));
    EXPECT_EQ(Open()->GetInt("a", 0), 1);
}

TEST_P(SqliteStoreWritesTest, UnflushedKeysAreWrittenWhenTheStoreCloses) {
    {
        auto store = Open();
        // The value is never flushed, so closing the store is what has to write it.
        store->SetInt("a", 1);
    }
    EXPECT_EQ(Open()->GetInt("a", 0), 1);
}

TEST_P(SqliteStoreWritesTest, FlushedValuesSurviveAKilledProcess) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "no process to kill in the browser";
#endif
    // The store is opened in the child and not before the fork, because a fork copies only the
    // calling thread and a writer thread would be missing there.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Not a gtest assertion in sight: this process only writes and dies.
        SqliteStore store(m_dir, {}, SqliteStore::kDefaultBusyTimeoutMs, GetParam());
        store.SetInt("flushed", 42);
        // Waiting matters here: after a plain Flush the kill could come before the writer thread
        // has committed.
        store.FlushAndWait();
        store.SetInt("unflushed", 7);
        // SIGKILL cannot be caught and runs no destructors, so the write on closing does not
        // happen and "unflushed" must be lost.
        raise(SIGKILL);
        // Should the signal fail to end the child, it leaves here without running the rest of the
        // tests a second time.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This tells a killed child from one that left through _exit, in which case the test would
    // have proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(m_dir / "save.sqlite-wal")) << "the commit lives in the WAL until a checkpoint";

    auto store = Open();
    EXPECT_TRUE(store->movedAsideTo().empty());
    // Opening the store again brings the commit back from the WAL, and the value that was never
    // flushed is absent.
    EXPECT_THAT(store->Entries(), ElementsAre(Pair("flushed", 42)));
}

}  // namespace
