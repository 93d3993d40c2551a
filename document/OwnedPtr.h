#pragma once

// An owning pointer whose deleter is fixed where the pointer is made, so a list can
// own objects of a class it only knows by name (card objects, fields and track
// records are defined above the design state, which merely keeps them).

#include <memory>

template<typename T>
using OwnedPtr = std::unique_ptr<T, void (*)(T *)>;

template<typename T>
OwnedPtr<T> makeOwned(T *object)
{
    return OwnedPtr<T>(object, [](T *p) { delete p; });
}

template<typename T, typename... Args>
OwnedPtr<T> createOwned(Args &&...args)
{
    return makeOwned(new T(std::forward<Args>(args)...));
}
