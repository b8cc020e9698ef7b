#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace platform {

// An opaque handle to a platform object, as the system's handle-style
// interfaces pass them around.
using Handle = void*;

// The live objects behind handles of one kind. A handle that was never
// handed out or is already closed finds nothing, so a stale or doubled
// close is refused instead of freeing memory twice. A call that found its
// object keeps it alive until it returns, even when another thread closes
// the handle meanwhile.
template <typename T>
class HandleTable {
public:
    Handle add(std::shared_ptr<T> object)
    {
        if (!object)
            return nullptr;
        Handle handle = object.get();
        std::lock_guard lock(m_mutex);
        m_objects.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<T> find(Handle handle) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    bool remove(Handle handle)
    {
        std::shared_ptr<T> object;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_objects.find(handle);
            if (it == m_objects.end())
                return false;
            object = std::move(it->second);
            m_objects.erase(it);
        }
        return true; // object is freed here, outside the table lock
    }

private:
    mutable std::mutex m_mutex;
    std::map<Handle, std::shared_ptr<T>> m_objects;
};

} // namespace platform
