// One reference to a component, given back when the holder ends or takes another. Where the order of
// releases matters, the holder calls Reset() itself in that order.
#pragma once
#include <utility>

#include "Common/Component.h"

template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    // Takes over a reference the caller already holds (as MakeComponent gives it).
    explicit ComponentRef(T* component) : m_p(component) {}
    ~ComponentRef() { Reset(); }

    ComponentRef(const ComponentRef&) = delete;
    ComponentRef& operator=(const ComponentRef&) = delete;
    ComponentRef(ComponentRef&& other) noexcept : m_p(other.Detach()) {}
    ComponentRef& operator=(ComponentRef&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    // Gives back the reference held, if any, then holds component's (which may be null).
    void Reset(T* component = nullptr) {
        T* old = std::exchange(m_p, component);
        if (old) old->Release();
    }
    // Hands the reference over to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator T*() const { return m_p; }

private:
    T* m_p = nullptr;
};

// A new component of that kind held by a reference, empty when the kind is unknown.
template <class T>
ComponentRef<T> MakeComponentRef(const char* name) {
    return ComponentRef<T>(MakeComponentAs<T>(name));
}
