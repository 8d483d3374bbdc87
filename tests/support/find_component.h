// For the window tests: a component of a window by its design name.
#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// The component of type T named `name` below `window`; the test fails when it is missing.
template <class T>
T* Find(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no component " << name;
    return found;
}
