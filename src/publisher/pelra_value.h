#pragma once
// The loosely typed values that the publisher's services take as event and mission parameters:
// absent, string, integer, float, bool, a nested map or a nested array.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class PelraValue;
using PelraArray = std::vector<PelraValue>;

// String keys to values, enumerated in insertion order; setting an existing key replaces its value
// in place.
class PelraMap {
public:
    using Entry = std::pair<std::string, PelraValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    PelraMap() = default;
    PelraMap(std::initializer_list<Entry> entries);

    void Set(std::string key, PelraValue value);
    const PelraValue* Find(std::string_view key) const;

    // Defined below PelraValue: the entries' type must be complete first.
    const_iterator begin() const;
    const_iterator end() const;
    size_t size() const;
    bool empty() const;

private:
    std::vector<Entry> m_entries;
};

class PelraValue {
public:
    using Storage = std::variant<std::monostate, std::string, int, float, bool, PelraMap, PelraArray>;

    PelraValue() = default;  // absent
    PelraValue(std::nullptr_t) {}
    PelraValue(const char* s) : m_value(std::string(s)) {}
    PelraValue(std::string s) : m_value(std::move(s)) {}
    PelraValue(int i) : m_value(i) {}
    PelraValue(float f) : m_value(f) {}
    PelraValue(double d) : m_value(static_cast<float>(d)) {}  // values are 32-bit floats
    PelraValue(bool b) : m_value(b) {}
    PelraValue(PelraMap m) : m_value(std::move(m)) {}
    PelraValue(PelraArray a) : m_value(std::move(a)) {}

    bool IsAbsent() const { return std::holds_alternative<std::monostate>(m_value); }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&m_value);
    }
    const Storage& storage() const { return m_value; }

private:
    Storage m_value;
};

inline PelraMap::const_iterator PelraMap::begin() const { return m_entries.begin(); }
inline PelraMap::const_iterator PelraMap::end() const { return m_entries.end(); }
inline size_t PelraMap::size() const { return m_entries.size(); }
inline bool PelraMap::empty() const { return m_entries.empty(); }

inline PelraMap::PelraMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) Set(e.first, e.second);
}

inline void PelraMap::Set(std::string key, PelraValue value) {
    for (Entry& e : m_entries) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

inline const PelraValue* PelraMap::Find(std::string_view key) const {
    for (const Entry& e : m_entries)
        if (e.first == key) return &e.second;
    return nullptr;
}
