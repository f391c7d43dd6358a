#pragma once
// Component types that scene files may name, by their type name.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/component.h"

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // The registry of every game component.
    static const ComponentRegistry& Game();

    template <class T>
    void Register() {
        m_factories[T::kTypeName] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Component> Create(const std::string& typeName) const {
        auto it = m_factories.find(typeName);
        return it == m_factories.end() ? nullptr : it->second();
    }
    bool Has(const std::string& typeName) const { return m_factories.count(typeName) != 0; }

private:
    std::map<std::string, Factory> m_factories;
};
