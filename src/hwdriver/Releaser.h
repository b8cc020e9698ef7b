#pragma once

#include <memory>

namespace kvz {

// Deleter of every object the driver library hands out: the object frees
// itself through release, so it is deleted by the library that made it.
template <typename T>
struct Releaser {
    void operator()(T* object) const
    {
        if (object)
            object->release();
    }
};

template <typename T>
using Released = std::unique_ptr<T, Releaser<T>>;

} // namespace kvz
