/*
 * Interns property names as integer ids in one mutex-guarded registry, and keeps a block's colours
 * as a list of id and colour pairs searched from the front.
 */
#include "platform/render/material_property_block.h"

#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};
Registry& TheRegistry() {
    static Registry r;
    return r;
}
}  // namespace

int ShaderProperty::ToID(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.ids.find(name); it != r.ids.end()) return it->second;
    // The id is the name's index in names, so the first name gets 0; entries are never removed,
    // which keeps ids valid.
    const int id = static_cast<int>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

std::string ShaderProperty::Name(int id) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return id >= 0 && id < static_cast<int>(r.names.size()) ? r.names[id] : std::string();
}

void MaterialPropertyBlock::SetColor(int id, const glm::vec4& color) {
    // Overwriting in place keeps at most one entry per id.
    for (auto& [key, value] : m_colors)
        if (key == id) {
            value = color;
            return;
        }
    m_colors.emplace_back(id, color);
}

std::optional<glm::vec4> MaterialPropertyBlock::GetColor(int id) const {
    for (const auto& [key, value] : m_colors)
        if (key == id) return value;
    return std::nullopt;
}
