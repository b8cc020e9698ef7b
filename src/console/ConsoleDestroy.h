#pragma once

#include <type_traits>

class CWnd;

// The deleter of the console library's owning pointers to windows: the
// window goes first, while the object still has one, then the object.
struct ConsoleDestroy {
    ConsoleDestroy() = default;
    ConsoleDestroy(const ConsoleDestroy&) = default;
    // A deleter holds nothing to copy.
    ConsoleDestroy& operator=(const ConsoleDestroy&) { return *this; }

    void operator()(CWnd* window) const;
    // Pointers to window classes that are only declared where the owning
    // pointer is: the conversion waits for the place that deletes.
    template <typename T, typename = std::enable_if_t<!std::is_same_v<T, CWnd>>>
    void operator()(T* window) const
    {
        (*this)(static_cast<CWnd*>(window));
    }
};
