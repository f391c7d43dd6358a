#pragma once
// Per-renderer material overrides: a renderer draws its own colour unless its block holds one,
// so a tint never touches what other renderers share.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

// Shader property names as small integers, interned once per name (the "_Color" id is the same
// for the whole run).
class ShaderProperty {
public:
    static int ToID(std::string_view name);
    static std::string Name(int id);  // "" for an id never handed out
};

class MaterialPropertyBlock {
public:
    void SetColor(int id, const glm::vec4& color);
    void SetColor(std::string_view name, const glm::vec4& color) { SetColor(ShaderProperty::ToID(name), color); }
    std::optional<glm::vec4> GetColor(int id) const;
    std::optional<glm::vec4> GetColor(std::string_view name) const { return GetColor(ShaderProperty::ToID(name)); }
    void Clear() { m_colors.clear(); }
    bool isEmpty() const { return m_colors.empty(); }
    bool operator==(const MaterialPropertyBlock&) const = default;

private:
    std::vector<std::pair<int, glm::vec4>> m_colors;
};
