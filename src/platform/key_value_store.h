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

    // Dirty keys (and a pending DeleteAll) reach the file now, in one transaction.
    // A failed write throws StorageError and loses nothing: the transaction is rolled back, the
    // values stay in memory and stay dirty, so a later flush writes them again.
    virtual void Flush() = 0;
    // The end-of-frame flush: runs no SQL at all when nothing changed. Returns whether it wrote.
    // Fails like Flush().
    virtual bool FlushIfDirty() = 0;

    // All keys, sorted by key (byte order).
    virtual std::vector<std::pair<std::string, int>> Entries() const = 0;

    // Sees every SetInt (key, value) in call order, for the game's trace.
    std::function<void(std::string_view key, int value)> onWrite;
};
