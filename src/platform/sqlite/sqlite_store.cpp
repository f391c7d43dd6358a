#include "platform/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace fs = std::filesystem;

namespace {

// A file we cannot use as a store; caught inside the open sequence, which moves the file aside.
struct InvalidFile {
    std::string why;
};

// Extended result codes keep the primary code in their low byte, so the mask lets variants match
// too: 267 & 0xff is 11, which is SQLITE_CORRUPT.
bool IsInvalidFileCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Folds ASCII letters only, independent of the locale, as SQLite does for table and column names.
// A table created as "KV" therefore still counts as "kv".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The view points into memory owned by the statement and dies at its next step, reset or finalize,
// so a caller that keeps the text must copy it. The text is fetched before the byte count so that
// the count is for the UTF-8 form. SQL NULL gives an empty view.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return {text, size_t(sqlite3_column_bytes(statement, column))};
}

// Looks at the link itself rather than its destination, so a dangling symlink still counts as an
// occupied name.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Appends to the file name itself; operator/ would make a child path instead. "save.sqlite" with
// "-wal" gives "save.sqlite-wal".
fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

// What is wrong with one row of kv, in plain words naming its key (`save key "Coins" holds text,
// not a number`), or nothing when it is a sound entry.
std::optional<std::string> RowProblem(sqlite3_stmt* row) {
    const int keyType = sqlite3_column_type(row, 0);
    if (keyType != SQLITE_TEXT)
        return std::string("a save entry whose key is ") + (keyType == SQLITE_BLOB ? "raw bytes" : "a number") + ", not text";
    const std::string key = "save key \"" + std::string(ColumnText(row, 0)) + "\" ";
    switch (sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER: break;
        case SQLITE_FLOAT: return key + "holds a fractional number, not a whole one";
        case SQLITE_TEXT: return key + "holds text, not a number";
        case SQLITE_BLOB: return key + "holds raw bytes, not a number";
        default: return key + "holds nothing";
    }
    const int64_t value = sqlite3_column_int64(row, 1);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return key + "holds " + std::to_string(value) + ", beyond a 32-bit whole number";
    return std::nullopt;
}

// Less free space than this on the save's disk makes an I/O error a full disk.
constexpr uintmax_t kFullDiskBytes = uintmax_t{256} * 1024;

// SQLite's companions of a database file that belong with it when it moves.
constexpr const char* kCompanions[] = {"-wal", "-journal"};

}  // namespace

void SqliteStore::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStore::SqliteStore(const fs::path& dataDir, WarningSink onWarning, int busyTimeoutMs, Writes writes)
        : m_dir(dataDir), m_path(dataDir / kFileName), m_onWarning(std::move(onWarning)), m_busyTimeoutMs(busyTimeoutMs), m_writes(writes) {
    std::error_code ec;
    fs::create_directories(m_dir, ec);
    if (ec || !fs::is_directory(m_dir)) {
        throw StorageError("cannot create data directory '" + m_dir.string() +
                           "': " + (ec ? ec.message() : std::string("not a directory")));
    }
    try {
        std::string why;
        if (OpenAndLoad(why) == OpenResult::Invalid) {
            Close();
            MoveAside(why);
            if (OpenAndLoad(why) == OpenResult::Invalid)
                throw StorageError("data directory '" + m_dir.string() + "': a fresh " + kFileName + " is still not a valid store: " + why);
        }
        if (!m_createPending) PrepareWriteStatements();  // else after the table is made
        if (m_writes == Writes::OnWriterThread) m_writer = std::thread([this] { WriterLoop(); });
    } catch (const InvalidFile& invalid) {
        Close();
        throw StorageError("data directory '" + m_dir.string() + "': cannot use " + kFileName + ": " + invalid.why);
    } catch (...) {
        Close();
        throw;
    }
}

SqliteStore::~SqliteStore() {
    // The first try may only report an earlier failure (taking its keys back); the second writes them.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            FlushAndWait();
            break;
        } catch (const StorageError& e) {
            if (attempt == 1 && m_onWarning) m_onWarning(std::string("save data lost at shutdown: ") + e.what());
        }
    }
    StopWriter();
    Close();
}

// --- open -------------------------------------------------------------------------------------

SqliteStore::OpenResult SqliteStore::OpenAndLoad(std::string& whyInvalid) {
    m_values.clear();
    const int openCode = sqlite3_open_v2(m_path.string().c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (openCode != SQLITE_OK) Fail("cannot open", openCode);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    // Until the file has proved to be ours, closing must not checkpoint or delete a -wal beside it:
    // a file moved aside keeps all of its bytes.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_commit_hook(
        m_db,
        [](void* self) {
            static_cast<SqliteStore*>(self)->m_commits.fetch_add(1, std::memory_order_relaxed);
            return 0;
        },
        this);
    sqlite3_trace_v2(
        m_db, SQLITE_TRACE_STMT,
        [](unsigned, void* self, void*, void*) {
            static_cast<SqliteStore*>(self)->m_statements.fetch_add(1, std::memory_order_relaxed);
            return 0;
        },
        this);
    // A file we could only open read-only would fail at the first flush; say so now.
    if (sqlite3_db_readonly(m_db, "main") == 1) Fail("cannot write", SQLITE_READONLY);

    const auto check = [this](int code, const char* what) {
        if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
        if (IsInvalidFileCode(code)) throw InvalidFile{sqlite3_errmsg(m_db)};
        Fail(what, code);
    };

    try {
        // Nothing is written before the file has proved to be ours: a file moved aside keeps its bytes.
        bool fresh = true;
        std::vector<std::string> damaged;
        {
            Statement quickCheck = Prepare("PRAGMA quick_check");
            int code = sqlite3_step(quickCheck.get());
            check(code, "cannot read");
            if (code == SQLITE_ROW && ColumnText(quickCheck.get(), 0) != "ok")
                throw InvalidFile{"integrity check failed: " + std::string(ColumnText(quickCheck.get(), 0))};
        }
        {
            Statement schema = Prepare("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
            bool hasTable = false;
            int objects = 0;
            int code;
            while ((code = sqlite3_step(schema.get())) == SQLITE_ROW) {
                ++objects;
                if (EqualsIgnoringCase(ColumnText(schema.get(), 1), "kv")) {
                    if (ColumnText(schema.get(), 0) != "table") throw InvalidFile{"kv is not a table"};
                    hasTable = true;
                }
            }
            check(code, "cannot read");
            if (!hasTable && objects > 0) throw InvalidFile{"no table kv"};
            fresh = !hasTable;
        }
        if (!fresh) {
            Statement columns = Prepare("PRAGMA table_info(kv)");
            bool hasKey = false, hasValue = false;
            int count = 0;
            int code;
            while ((code = sqlite3_step(columns.get())) == SQLITE_ROW) {
                ++count;
                const std::string_view name = ColumnText(columns.get(), 1);
                const std::string_view type = ColumnText(columns.get(), 2);
                const int pk = sqlite3_column_int(columns.get(), 5);
                if (EqualsIgnoringCase(name, "key")) hasKey = EqualsIgnoringCase(type, "TEXT") && pk == 1;
                else if (EqualsIgnoringCase(name, "value")) hasValue = EqualsIgnoringCase(type, "INTEGER") && pk == 0;
            }
            check(code, "cannot read");
            if (count != 2 || !hasKey || !hasValue)
                throw InvalidFile{"table kv does not have the columns key TEXT PRIMARY KEY, value INTEGER"};

            // A damaged entry costs only itself: it is dropped (the game gives its key the default)
            // and the rest of the save is kept.
            Statement rows = Prepare("SELECT key, value FROM kv");
            while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
                if (const auto problem = RowProblem(rows.get())) {
                    damaged.push_back(*problem + ": dropped it and kept the rest of the save");
                    continue;
                }
                m_values.emplace(std::string(ColumnText(rows.get(), 0)), int(sqlite3_column_int64(rows.get(), 1)));
            }
            check(code, "cannot read");
        }

        Exec("PRAGMA synchronous=FULL");
        if (fresh && m_writes == Writes::OnWriterThread) {
            // Making the file takes fsyncs: that is the writer's first job. The write lock is
            // still taken once here, so that a store held by another process fails at start-up.
            Exec("BEGIN IMMEDIATE");
            Exec("ROLLBACK");
            m_createPending = true;
        } else {
            // Always take the write lock once, so that a store we could read but not write fails
            // here, at start-up, rather than at the first flush.
            MakeReady(fresh);
            // The damaged entries go in a write of their own: the rest of the save is untouched.
            if (!damaged.empty())
                Exec(
                    "DELETE FROM kv WHERE typeof(key) <> 'text' OR typeof(value) <> 'integer' OR "
                    "value NOT BETWEEN -2147483648 AND 2147483647");
        }
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (m_onWarning)
            for (const std::string& warning : damaged) m_onWarning(warning);
    } catch (const InvalidFile& invalid) {
        m_values.clear();
        whyInvalid = invalid.why;
        return OpenResult::Invalid;
    }
    return OpenResult::Loaded;
}

// WAL: a commit appends its pages to one file (no journal created and deleted per commit), and
// `tiffin progress` can read while the game writes. synchronous=FULL (set at open): every commit
// fsyncs the WAL, so a finished box survives a power cut as well as a kill; NORMAL would survive
// a kill but could lose the last boxes to a power cut. The fsync costs the writer thread 5-10 ms
// per commit, never a frame.
void SqliteStore::MakeReady(bool fresh) {
    Exec("PRAGMA journal_mode=WAL");
    Exec("BEGIN IMMEDIATE");
    try {
        Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
        if (fresh) Exec("PRAGMA user_version = 1");
        Exec("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Runs after OpenAndLoad because two of these statements name kv, which must exist when they are
// compiled. They are then reused by each flush.
void SqliteStore::PrepareWriteStatements() {
    m_begin = Prepare("BEGIN IMMEDIATE");
    m_commit = Prepare("COMMIT");
    m_rollback = Prepare("ROLLBACK");
    m_upsert = Prepare("INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)");
    m_deleteAll = Prepare("DELETE FROM kv");
}

void SqliteStore::Close() {
    // Statements go first: sqlite3_close_v2 would otherwise keep the connection, and with it the
    // file, open until the last one was finalized. Everything is null afterwards, so a repeated
    // call does nothing.
    m_begin.reset();
    m_commit.reset();
    m_rollback.reset();
    m_upsert.reset();
    m_deleteAll.reset();
    if (m_db != nullptr) {
        // The last connection to close checkpoints the WAL into the main file and removes it.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteStore::MoveAside(const std::string& why) {
    fs::path target;
    // A number is free only if the database name and both companion names are unused. If
    // .corrupt-1 exists and only .corrupt-2-wal is left of the second, the result is .corrupt-3.
    for (int n = 1;; ++n) {
        target = WithSuffix(m_path, ".corrupt-" + std::to_string(n));
        bool taken = Exists(target);
        for (const char* companion : kCompanions) taken = taken || Exists(WithSuffix(target, companion));
        if (!taken) break;
    }
    const auto move = [&](const fs::path& from, const fs::path& to) {
        // Companions are often absent, and that is no error.
        if (!Exists(from)) return;
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec)
            throw StorageError("data directory '" + m_dir.string() + "': cannot move invalid save file '" + from.string() +
                               "' aside: " + ec.message());
    };
    move(m_path, target);
    // A WAL or journal left beside the new file would be replayed into it; it belongs to the old one.
    for (const char* companion : kCompanions) move(WithSuffix(m_path, companion), WithSuffix(target, companion));
    std::error_code ignored;
    fs::remove(WithSuffix(m_path, "-shm"), ignored);  // only an index into the WAL; rebuilt on open

    m_movedAsideTo = target.string();
    if (m_onWarning)
        m_onWarning("save file '" + m_path.string() + "' is not a valid store (" + why + "); moved it to '" + m_movedAsideTo +
                    "' and starting from first-run defaults");
}

// --- the store ----------------------------------------------------------------------------------

SqliteStore::Saved SqliteStore::ReadSaved(const fs::path& dataDir) {
    const fs::path path = dataDir / kFileName;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw StorageError("cannot read '" + path.string() + "': " + ec.message());
    if (!fs::exists(status)) return {};
    // With no -wal beside the file nothing is in flight, and the file can be opened as immutable,
    // which needs no -shm either (a read-only directory could not hold one).
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '?' || c == '#' || c == '%') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    uri += Exists(WithSuffix(path, "-wal")) ? "?mode=ro" : "?mode=ro&immutable=1";

    sqlite3* db = nullptr;
    const auto fail = [&](std::string_view what, int code) {
        std::string message =
            "cannot read '" + path.string() + "': " + std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        if (IsInvalidFileCode(code)) message += " (not a valid save file; the game moves it aside when it next starts)";
        sqlite3_close_v2(db);
        throw StorageError(message);
    };
    int code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) fail("cannot open", code);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kDefaultBusyTimeoutMs);

    sqlite3_stmt* rows = nullptr;
    code = sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &rows, nullptr);
    if (code != SQLITE_OK) {
        // An empty database (a save created but never written) has no table yet.
        sqlite3_stmt* tables = nullptr;
        int any = SQLITE_DONE;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master", -1, &tables, nullptr) == SQLITE_OK) any = sqlite3_step(tables);
        sqlite3_finalize(tables);
        if (any == SQLITE_DONE) {
            sqlite3_close_v2(db);
            return {};
        }
        fail("no table kv", IsInvalidFileCode(code) ? code : SQLITE_CORRUPT);
    }
    Saved out;
    while ((code = sqlite3_step(rows)) == SQLITE_ROW) {
        if (const auto problem = RowProblem(rows)) {
            out.damaged.push_back(*problem);
            continue;
        }
        out.entries.emplace_back(std::string(ColumnText(rows, 0)), static_cast<int>(sqlite3_column_int64(rows, 1)));
    }
    sqlite3_finalize(rows);
    if (code != SQLITE_DONE) fail("cannot read", code);
    sqlite3_close_v2(db);
    std::sort(out.entries.begin(), out.entries.end());
    return out;
}

int SqliteStore::GetInt(std::string_view key, int defaultValue) const {
    // The map's transparent comparator finds a string_view without building a string. A default is
    // returned but not stored, so HasKey stays false for that key.
    const auto it = m_values.find(key);
    return it != m_values.end() ? it->second : defaultValue;
}

void SqliteStore::SetInt(std::string_view key, int value) {
    // Runs for each call, even when the value turns out to be unchanged.
    if (onWrite) onWrite(key, value);
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        if (it->second == value) return;  // the file holds it already, or it is dirty already
        it->second = value;
    } else {
        m_values.emplace(std::string(key), value);
    }
    // A key stays dirty even if it returns to its saved value: with 1 saved, setting 2 and then 1
    // writes one row holding 1.
    if (m_dirty.find(key) == m_dirty.end()) m_dirty.emplace(key);
}

bool SqliteStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void SqliteStore::DeleteAll() {
    // With the map empty, a later SetInt treats its key as new and marks it dirty even if the file
    // holds the same value. That is needed because the pending DELETE will remove the row. Keys
    // dirty until now must go too, as they no longer have a value to write.
    m_values.clear();
    m_dirty.clear();
    m_deleteAllPending = true;
}

void SqliteStore::Flush() { FlushIfDirty(); }

bool SqliteStore::FlushIfDirty() {
    if (m_failed.load(std::memory_order_acquire)) {
        std::unique_lock lock(m_mutex);
        TakeBackAndThrow(lock);
    }
    if (!isDirty()) return false;
    if (m_writes == Writes::Inline) {
        Commit(TakeDirty());  // on a failure the keys are still dirty: TakeDirty only copies
        m_dirty.clear();
        m_deleteAllPending = false;
        return true;
    }
    Transaction transaction = TakeDirty();
    m_dirty.clear();
    m_deleteAllPending = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(transaction));
    }
    m_wake.notify_one();
    return true;
}

void SqliteStore::WaitUntilWritten() {
    if (m_writes == Writes::Inline) return;
    std::unique_lock lock(m_mutex);
    m_written.wait(lock, [this] { return (m_queue.empty() && !m_createPending) || m_failure; });
    if (m_failure) TakeBackAndThrow(lock);
}

// A copy that includes changes not yet flushed.
std::vector<std::pair<std::string, int>> SqliteStore::Entries() const { return {m_values.begin(), m_values.end()}; }

SqliteStore::Transaction SqliteStore::TakeDirty() {
    Transaction transaction;
    transaction.deleteAll = m_deleteAllPending;
    transaction.upserts.reserve(m_dirty.size());
    for (const std::string& key : m_dirty) transaction.upserts.emplace_back(key, m_values.find(key)->second);
    return transaction;
}

void SqliteStore::TakeBackAndThrow(std::unique_lock<std::mutex>& lock) {
    // The writer is idle: it stopped at the failed transaction.
    std::deque<Transaction> unwritten = std::move(m_queue);
    m_queue.clear();
    const std::exception_ptr failure = std::exchange(m_failure, nullptr);
    m_failed.store(false, std::memory_order_release);
    lock.unlock();
    // Replayed in order onto the dirty keys, which are newer; a DeleteAll still to be handed over
    // makes them all moot. Values come from memory, which holds the newest of each.
    if (!m_deleteAllPending) {
        for (const Transaction& transaction : unwritten) {
            // Every key in memory was set after it, so is in it, a later one or the dirty keys.
            if (transaction.deleteAll) m_deleteAllPending = true;
            for (const auto& entry : transaction.upserts)
                if (m_values.find(entry.first) != m_values.end()) m_dirty.insert(entry.first);
        }
    }
    std::rethrow_exception(failure);
}

void SqliteStore::WriterLoop() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "tiffin-save");
#endif
    std::unique_lock lock(m_mutex);
    // One write, off the lock. On success `written` records it (under the lock again); a failure
    // is kept for the game thread, whose next flush takes back what is still queued and rethrows
    // it, and the writer writes nothing more until then.
    const auto write = [&](const auto& work, const auto& written) {
        lock.unlock();
        std::exception_ptr failure;
        try {
            work();
        } catch (...) { failure = std::current_exception(); }
        lock.lock();
        if (failure) {
            m_failure = failure;
            m_failed.store(true, std::memory_order_release);
        } else {
            written();
        }
        m_written.notify_all();
    };
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || (!m_failure && (m_createPending || !m_queue.empty())); });
        if (m_failure || (!m_createPending && m_queue.empty())) break;  // asked to stop, with nothing it may write
        if (m_createPending) {
            write(
                [this] {
                    try {
                        MakeReady(/*fresh=*/true);
                        PrepareWriteStatements();
                    } catch (const InvalidFile& invalid) {
                        throw StorageError("data directory '" + m_dir.string() + "': cannot create " + kFileName + ": " + invalid.why);
                    }
                },
                [this] { m_createPending = false; });
            continue;
        }
        // It stays queued while written (a deque keeps references across push_back), so that a
        // failure leaves it where the game thread takes it back.
        const Transaction& front = m_queue.front();
        write([&] { Commit(front); }, [this] { m_queue.pop_front(); });
    }
    lock.unlock();
    Close();  // the last checkpoint's fsync is the writer's too
}

void SqliteStore::StopWriter() {
    if (!m_writer.joinable()) return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

void SqliteStore::Commit(const Transaction& transaction) {
    const auto run = [this](sqlite3_stmt* statement) {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE || code == SQLITE_ROW) {
            sqlite3_reset(statement);
            return;
        }
        StorageError error = Error("cannot write", code);
        sqlite3_reset(statement);
        throw error;
    };
    run(m_begin.get());
    try {
        if (transaction.deleteAll) run(m_deleteAll.get());
        sqlite3_stmt* upsert = m_upsert.get();
        for (const auto& [key, value] : transaction.upserts) {
            sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, value);
            run(upsert);
        }
        sqlite3_clear_bindings(upsert);
        run(m_commit.get());
    } catch (...) {
        sqlite3_clear_bindings(m_upsert.get());
        // Some errors (a full disk) have rolled back already.
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_step(m_rollback.get());
            sqlite3_reset(m_rollback.get());
        }
        throw;
    }
}

// --- helpers ------------------------------------------------------------------------------------

SqliteStore::Statement SqliteStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        // During opening this sends the file to MoveAside. WriteDirty uses statements already
        // prepared and never comes here, so corruption found at a flush is reported as
        // StorageError.
        if (IsInvalidFileCode(code)) throw InvalidFile{sqlite3_errmsg(m_db)};
        Fail("cannot read", code);
    }
    return Statement(statement);
}

void SqliteStore::Exec(const char* sql) {
    Statement statement = Prepare(sql);
    int code;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {}
    if (code != SQLITE_DONE) {
        if (IsInvalidFileCode(code)) throw InvalidFile{sqlite3_errmsg(m_db)};
        Fail("cannot write", code);
    }
}

StorageError SqliteStore::Error(std::string_view what, int code) const {
    // The connection's message says more ("database is locked", "disk I/O error") when it is
    // about this failure; a code we raised ourselves has only its generic text.
    const bool fromConnection = m_db != nullptr && sqlite3_extended_errcode(m_db) == code;
    std::string detail = fromConnection ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    // SQLite reports a journal or WAL it could not grow on a full disk as an I/O error: say what
    // the player can mend.
    std::error_code ec;
    const fs::space_info space = fs::space(m_dir, ec);
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && !ec && space.available < kFullDiskBytes))
        detail = "the disk is full (" + detail + ")";
    return StorageError("data directory '" + m_dir.string() + "': " + std::string(what) + " " + kFileName + ": " + detail);
}

void SqliteStore::Fail(std::string_view what, int code) const { throw Error(what, code); }
