#pragma once
// Named, editor-set values of a component, visited by the scene builders:
//   void VisitFields(FieldVisitor& v) override { v.Field("ShowAds", ShowAds); v.Field("speed", speed, Range{0, 100}); }
// The builder sets each field from the scene file and reports fields the file names but the
// component does not have. Numbers (and the numbers of vectors and lists) may declare the range
// they must lie in; a value outside it is reported at the field. Records (plain structs edited inside a component, such as a day's
// mini-levels) have a VisitFields of their own and are listed with v.Records("miniLevels", list).
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/operations.h"
#include "platform/prefab.h"
#include "platform/range.h"
#include "platform/ref.h"

class GameObject;
class Component;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, int& value, const Range& range) = 0;
    virtual void Field(const char* name, float& value, const Range& range) = 0;
    virtual void Field(const char* name, glm::vec2& value, const Range& range) = 0;
    virtual void Field(const char* name, glm::vec3& value, const Range& range) = 0;
    virtual void Field(const char* name, std::vector<int>& value, const Range& range) = 0;
    virtual void Field(const char* name, std::vector<float>& value, const Range& range) = 0;
    void Field(const char* name, int& value) { Field(name, value, kAnyNumber); }
    void Field(const char* name, float& value) { Field(name, value, kAnyNumber); }
    void Field(const char* name, glm::vec2& value) { Field(name, value, kAnyNumber); }
    void Field(const char* name, glm::vec3& value) { Field(name, value, kAnyNumber); }
    void Field(const char* name, std::vector<int>& value) { Field(name, value, kAnyNumber); }
    void Field(const char* name, std::vector<float>& value) { Field(name, value, kAnyNumber); }
    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    // Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    virtual void Field(const char* name, glm::vec4& value) = 0;
    // Rotations are written as Euler angles in degrees.
    virtual void Field(const char* name, glm::quat& value) = 0;
    virtual void Field(const char* name, std::vector<std::string>& value) = 0;
    virtual void Field(const char* name, PrefabRef& value) = 0;
    // References to other objects of the same scene (or prefab), written as their paths.
    virtual void Field(const char* name, Ref<GameObject>& value) = 0;
    virtual void Field(const char* name, std::vector<Ref<GameObject>>& value) = 0;
    // Constant arguments of a binding: an array of true/false, numbers and strings.
    virtual void Field(const char* name, OperationArguments& value) = 0;

    template <NamedEnum E>
    void Field(const char* name, E& value) {
        int raw = static_cast<int>(value);
        EnumField(name, raw, NamesOf<E>());
        value = static_cast<E>(raw);
    }

    // A reference to a component, written as the path of its object; the object must carry a T.
    // (Objects have their own overload; the first test keeps GameObject, which may be incomplete
    // here, out of the second.)
    template <class T>
    requires(!std::is_same_v<T, GameObject>) && (std::is_base_of_v<Component, T>)void Field(const char* name, Ref<T>& value) {
        ComponentRefSlot slot{[](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
                              [&value](Component* c) { value = Ref<T>(dynamic_cast<T*>(c)); }, T::kTypeName};
        ComponentRef(name, slot);
    }
    template <class T>
    requires(!std::is_same_v<T, GameObject>) && (std::is_base_of_v<Component, T>)void Field(const char* name, std::vector<Ref<T>>& value) {
        ComponentListSlot slot{[](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, [&value] { value.clear(); },
                               [&value](Component* c) { value.push_back(Ref<T>(dynamic_cast<T*>(c))); }, T::kTypeName};
        ComponentRefList(name, slot);
    }

    // A list of records, each with `void VisitFields(FieldVisitor&)`.
    template <class R>
    void Records(const char* name, std::vector<R>& records) {
        RecordsSlot slot{[&records](size_t n) { records.resize(n); }, [&records](size_t i, FieldVisitor& v) { records[i].VisitFields(v); }};
        RecordList(name, slot);
    }

protected:
    // Enumerations are written by the names of their values.
    virtual void EnumField(const char* name, int& value, EnumNameTable names) = 0;

    struct ComponentRefSlot {
        std::function<bool(Component*)> isType;
        std::function<void(Component*)> assign;
        const char* typeName;
    };
    struct ComponentListSlot {
        std::function<bool(Component*)> isType;
        std::function<void()> clear;
        std::function<void(Component*)> append;
        const char* typeName;
    };
    struct RecordsSlot {
        std::function<void(size_t)> resize;
        std::function<void(size_t, FieldVisitor&)> visit;
    };
    virtual void ComponentRef(const char* name, ComponentRefSlot& slot) = 0;
    virtual void ComponentRefList(const char* name, ComponentListSlot& slot) = 0;
    virtual void RecordList(const char* name, RecordsSlot& slot) = 0;
};
