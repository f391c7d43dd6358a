#pragma once
// Named, editor-set values of a component, visited by the scene builders:
//   void VisitFields(FieldVisitor& v) override { v.Field("ShowAds", ShowAds); }
// The builder sets each field from the scene file and reports fields the file names but the
// component does not have.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/ref.h"

class GameObject;
class Component;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, float& value) = 0;
    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    virtual void Field(const char* name, glm::vec3& value) = 0;
    virtual void Field(const char* name, glm::quat& value) = 0;
    virtual void Field(const char* name, std::vector<int>& value) = 0;
    virtual void Field(const char* name, std::vector<std::string>& value) = 0;
    // A reference to another object, written in scene files as its path.
    virtual void Field(const char* name, Ref<GameObject>& value) = 0;

    template <class E>
        requires std::is_enum_v<E>
    void Field(const char* name, E& value) {
        int raw = static_cast<int>(value);
        EnumField(name, raw, [](int v) { return ToString(static_cast<E>(v)); });
        value = static_cast<E>(raw);
    }

protected:
    // Enumerations are written by name or by number; `nameOf` gives the name of a value.
    using NameOf = const char* (*)(int);
    virtual void EnumField(const char* name, int& value, NameOf nameOf) = 0;
};
