#pragma once
// Weak handles to engine objects: a Ref reads as empty once its target has been destroyed.
#include <memory>

class Object;

struct RefBlock {
    Object* target = nullptr;
};

class Object {
public:
    Object() : m_block(std::make_shared<RefBlock>(RefBlock{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { m_block->target = nullptr; }

    const std::shared_ptr<RefBlock>& RefHandle() const { return m_block; }

protected:
    // Called when the engine destroys the object: every Ref to it reads empty from now on.
    void InvalidateRefs() { m_block->target = nullptr; }

private:
    std::shared_ptr<RefBlock> m_block;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_block(target ? target->RefHandle() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_block(other.Get() ? other.Get()->RefHandle() : nullptr) {}

    T* Get() const { return m_block && m_block->target ? static_cast<T*>(m_block->target) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { m_block.reset(); }

private:
    std::shared_ptr<RefBlock> m_block;
};
