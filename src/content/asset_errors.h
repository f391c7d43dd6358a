#pragma once
// Errors found in asset files: each names the file, the JSON pointer and what is wrong.
#include <stdexcept>
#include <string>
#include <vector>

struct AssetError {
    std::string file;  // relative to the assets directory
    std::string pointer;  // JSON pointer into the file ("" is the whole document)
    std::string message;
    std::string ToString() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message; }
};

class AssetErrors {
public:
    void Add(std::string file, std::string pointer, std::string message) {
        m_errors.push_back({std::move(file), std::move(pointer), std::move(message)});
    }
    bool empty() const { return m_errors.empty(); }
    const std::vector<AssetError>& list() const { return m_errors; }
    void Append(const AssetErrors& other) { m_errors.insert(m_errors.end(), other.m_errors.begin(), other.m_errors.end()); }
    std::string Joined() const {
        std::string out;
        for (const auto& e : m_errors) {
            if (!out.empty()) out += '\n';
            out += e.ToString();
        }
        return out;
    }

private:
    std::vector<AssetError> m_errors;
};

// Thrown when assets cannot be used; the app turns it into exit code 3.
class AssetLoadError : public std::runtime_error {
public:
    explicit AssetLoadError(AssetErrors errors) : std::runtime_error(errors.Joined()), m_errors(std::move(errors)) {}
    const AssetErrors& errors() const { return m_errors; }

private:
    AssetErrors m_errors;
};
