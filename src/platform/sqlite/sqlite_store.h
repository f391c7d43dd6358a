#pragma once
#include "platform/sqlite/sqlite_only.h"
// The key-value store on SQLite: one file, DATA_DIR/save.sqlite, with one table
//   kv(key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID.
// Every key is read into memory at open; gets never touch the file. A flush hands the dirty keys
// (after a pending DeleteAll's DELETE) over as one transaction; they are written with prepared
// statements, in one IMMEDIATE transaction each, in the order they were handed over.
//
// Who writes: by default a writer thread of the store's own, which owns the connection once the
// file is open, so that the game thread never waits on the disk (a commit's fsync takes 5-10 ms,
// a frame's whole budget). The browser build has no threads and writes inline, at the flush, as
// any build can ask for (Writes::Inline).
//
// The journal is WAL with synchronous=FULL: a commit is one append and one fsync of the -wal file,
// and a committed flush survives the process being killed or the phone losing power.
//
// An entry that is damaged (a key that is not text, a value that is not a 32-bit whole number) is
// dropped with a warning naming it, and the rest of the save is kept: the game gives the key its
// default. A file that is not a valid store (not a database, corrupt, another schema) is moved aside to save.sqlite.corrupt-N (the first
// free N, its -wal/-journal moved along as save.sqlite.corrupt-N-wal...), reported through movedAsideTo() and the warning callback, and the
// store starts empty. Anything else that stops the file from being opened, read or written (directory not creatable or not writable, I/O
// error, disk full, busy past the timeout) throws StorageError; at flush time nothing is lost (see KeyValueStore::Flush).
//
// Not thread-safe: the game loop owns it (the writer thread is the store's own business).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore final : public KeyValueStore {
public:
    using WarningSink = std::function<void(const std::string& message)>;

    static constexpr const char* kFileName = "save.sqlite";
    static constexpr int kDefaultBusyTimeoutMs = 2000;

    enum class Writes {
        OnWriterThread,  // a flush only hands its transaction over; the writer thread commits it
        Inline,  // a flush commits before it returns
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr Writes kDefaultWrites = Writes::Inline;
#else
    static constexpr Writes kDefaultWrites = Writes::OnWriterThread;
#endif

    // Creates dataDir (and its parents) if missing, opens or creates the file and loads it.
    // Throws StorageError naming the directory when it cannot be created or written.
    explicit SqliteStore(const std::filesystem::path& dataDir, WarningSink onWarning = {}, int busyTimeoutMs = kDefaultBusyTimeoutMs,
                         Writes writes = kDefaultWrites);
    // Writes what is still dirty and waits for it; a failure there can only be reported to the
    // warning callback.
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // The stored entries of the save in dataDir, read without writing anything there: no directory
    // or file is created, no journal replayed into the file, nothing moved aside (a read-only
    // save can be read). No save file: no entries. Damaged entries are left out and described
    // (`save key "Coins" holds text, not a number`). Throws StorageError when the file cannot be
    // read or is not a valid store.
    struct Saved {
        std::vector<std::pair<std::string, int>> entries;  // sorted by key
        std::vector<std::string> damaged;
    };
    static Saved ReadSaved(const std::filesystem::path& dataDir);

    int GetInt(std::string_view key, int defaultValue) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteAll() override;
    void Flush() override;
    bool FlushIfDirty() override;
    void WaitUntilWritten() override;
    std::vector<std::pair<std::string, int>> Entries() const override;

    // Changes not yet handed to the writer (a failed transaction's come back here).
    bool isDirty() const { return m_deleteAllPending || !m_dirty.empty(); }
    Writes writes() const { return m_writes; }
    const std::filesystem::path& filePath() const { return m_path; }
    // Where an invalid file found at open was moved to; empty when the file was fine.
    const std::string& movedAsideTo() const { return m_movedAsideTo; }

    // What SQLite really did on this connection, counted by its own hooks: statements started and
    // transactions committed. Lets tests and benchmarks see that an idle frame costs no SQL.
    // Read after WaitUntilWritten, they include everything handed over.
    struct Stats {
        uint64_t statements = 0;
        uint64_t commits = 0;
    };
    Stats stats() const { return {m_statements.load(), m_commits.load()}; }

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    enum class OpenResult { Loaded, Invalid };

    // One flush: the keys with the values they had when it was handed over.
    struct Transaction {
        bool deleteAll = false;
        std::vector<std::pair<std::string, int>> upserts;
    };

    OpenResult OpenAndLoad(std::string& whyInvalid);
    void MakeReady(bool fresh);
    void PrepareWriteStatements();
    void Close();
    void MoveAside(const std::string& why);
    Transaction TakeDirty();
    void Commit(const Transaction& transaction);
    void WriterLoop();
    void StopWriter();
    [[noreturn]] void TakeBackAndThrow(std::unique_lock<std::mutex>& lock);
    Statement Prepare(const char* sql);
    void Exec(const char* sql);
    StorageError Error(std::string_view what, int code) const;
    [[noreturn]] void Fail(std::string_view what, int code) const;

    std::filesystem::path m_dir;
    std::filesystem::path m_path;
    WarningSink m_onWarning;
    int m_busyTimeoutMs;

    sqlite3* m_db = nullptr;
    Statement m_begin, m_commit, m_rollback, m_upsert, m_deleteAll;

    std::map<std::string, int, std::less<>> m_values;
    std::set<std::string, std::less<>> m_dirty;
    bool m_deleteAllPending = false;

    std::string m_movedAsideTo;
    std::atomic<uint64_t> m_statements{0}, m_commits{0};

    // The writer's side. The connection is the writer's alone once the thread runs. A failed
    // transaction stays at the front of the queue, the writer stops, and the game thread's next
    // flush or wait takes every unwritten transaction back into the dirty keys and throws.
    const Writes m_writes;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_written;
    std::deque<Transaction> m_queue;
    std::exception_ptr m_failure;
    std::atomic<bool> m_failed{false};
    bool m_createPending = false;  // a fresh file's WAL switch and table, the writer's first job
    bool m_stop = false;
    std::thread m_writer;
};
