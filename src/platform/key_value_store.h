#pragma once
// The game's save data: 32-bit integers under string keys. Reads come from memory; writes mark
// keys dirty and reach the backing file at the next flush, all of a flush in one transaction.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The save data cannot be read or written (directory not creatable or not writable, disk full,
// file held busy by another process too long). The message names the directory or file.
// The application exits with code 4 on it.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    // Marks the key dirty (unless it already holds that value: nothing changed, nothing to write).
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    // Every key is gone at once; the file forgets them at the next flush.
    virtual void DeleteAll() = 0;

    // Dirty keys (and a pending DeleteAll) go to the file as one transaction, after every earlier
    // one. A store may commit it later, off the game thread (WaitUntilWritten waits for it).
    // A failed write throws StorageError and loses nothing: the transaction is rolled back, the
    // values stay in memory and stay dirty, so a later flush writes them again. A store that
    // writes later throws it from the flush or wait after the failure.
    virtual void Flush() = 0;
    // The end-of-frame flush: runs no SQL at all when nothing changed. Returns whether it handed
    // anything over. Fails like Flush().
    virtual bool FlushIfDirty() = 0;
    // Blocks until every transaction handed over is in the file. Throws StorageError as Flush().
    // Only for the ends of a run (quitting, a stop signal, the window closing) and for tests:
    // the game thread never waits on the disk while it plays.
    virtual void WaitUntilWritten() {}
    // Both: what is in memory now is in the file when this returns.
    void FlushAndWait() {
        Flush();
        WaitUntilWritten();
    }

    // All keys, sorted by key (byte order).
    virtual std::vector<std::pair<std::string, int>> Entries() const = 0;

    // Sees every SetInt (key, value) in call order, for the game's trace.
    std::function<void(std::string_view key, int value)> onWrite;
};
