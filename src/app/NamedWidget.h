#pragma once

#include <QLatin1String>

#include <utility>

// Creates a control and gives it its name as object name: the name the rest of
// the program and the tests know it by.
template<typename T, typename... Args>
T *named(const char *name, Args &&...args)
{
    T *w = new T(std::forward<Args>(args)...);
    w->setObjectName(QLatin1String(name));
    return w;
}
