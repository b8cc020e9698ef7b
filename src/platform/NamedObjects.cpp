#include "platform/NamedObjects.h"

#include "platform/ThreadId.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::named {

namespace {

struct Object {
    bool isMutex = false;
    std::wstring name;
    // Events.
    bool manualReset = false;
    bool signalled = false;
    // Mutexes.
    uint32_t owner = kNoThreadId;
    unsigned depth = 0;
    bool abandoned = false;

    bool available(uint32_t self) const { return isMutex ? owner == kNoThreadId || owner == self : signalled; }
};

using Clock = std::chrono::steady_clock;

// One lock and one condition for every object: a wait for several objects
// then sees them all in one consistent state, which the indivisible wait for
// all needs, and the registry is small and its operations short.
class Registry {
public:
    Handle create(const wchar_t* name, bool isMutex, bool manualReset, bool initial)
    {
        const std::wstring key = name ? name : L"";
        std::lock_guard lock(m_mutex);
        std::shared_ptr<Object> object;
        if (!key.empty()) {
            auto it = m_names.find(key);
            if (it != m_names.end())
                object = it->second.lock();
        }
        if (object && object->isMutex != isMutex)
            return nullptr;
        if (!object) {
            object = std::make_shared<Object>();
            object->isMutex = isMutex;
            object->name = key;
            object->manualReset = manualReset;
            object->signalled = !isMutex && initial;
            if (isMutex && initial)
                take(*object, object, CurrentThreadId());
            if (!key.empty())
                m_names[key] = object;
        }
        const Handle handle = reinterpret_cast<Handle>(++m_nextHandle);
        m_handles.emplace(handle, std::move(object));
        return handle;
    }

    bool close(Handle handle)
    {
        std::shared_ptr<Object> object;
        std::lock_guard lock(m_mutex);
        auto it = m_handles.find(handle);
        if (it == m_handles.end())
            return false;
        object = std::move(it->second);
        m_handles.erase(it);
        if (!object->name.empty() && object.use_count() == 1)
            m_names.erase(object->name);
        return true;
    }

    bool exists(const wchar_t* name)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_names.find(name ? name : L"");
        return it != m_names.end() && !it->second.expired();
    }

    bool release(Handle handle)
    {
        std::lock_guard lock(m_mutex);
        Object* object = find(handle);
        if (!object || !object->isMutex || object->owner != CurrentThreadId())
            return false;
        if (--object->depth == 0) {
            object->owner = kNoThreadId;
            m_changed.notify_all();
        }
        return true;
    }

    bool ownedBy(Handle handle, uint32_t thread)
    {
        std::lock_guard lock(m_mutex);
        const Object* object = find(handle);
        return object && object->isMutex && object->owner == thread;
    }

    bool setEvent(Handle handle, bool signalled)
    {
        std::lock_guard lock(m_mutex);
        Object* object = find(handle);
        if (!object || object->isMutex)
            return false;
        object->signalled = signalled;
        if (signalled)
            m_changed.notify_all();
        return true;
    }

    uint32_t wait(const Handle* handles, unsigned count, bool all, int milliseconds)
    {
        if (count == 0 || !handles)
            return kWaitFailed;
        const uint32_t self = CurrentThreadId();
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::vector<std::shared_ptr<Object>> objects;
            for (unsigned i = 0; i < count; ++i) {
                auto it = m_handles.find(handles[i]);
                if (it == m_handles.end())
                    return kWaitFailed;
                objects.push_back(it->second);
            }
            if (all) {
                if (std::all_of(objects.begin(), objects.end(), [self](auto& o) { return o->available(self); })) {
                    bool abandoned = false;
                    for (auto& o : objects)
                        abandoned = take(*o, o, self) || abandoned;
                    return abandoned ? kWaitAbandoned : kWaitObject0;
                }
            } else {
                for (unsigned i = 0; i < count; ++i) {
                    if (objects[i]->available(self))
                        return (take(*objects[i], objects[i], self) ? kWaitAbandoned : kWaitObject0) + i;
                }
            }
            if (milliseconds < 0) {
                m_changed.wait(lock);
            } else {
                if (Clock::now() >= deadline)
                    return kWaitTimeout;
                m_changed.wait_until(lock, deadline);
            }
        }
    }

    // Frees what an ending thread still owns.
    void abandon(const std::vector<std::weak_ptr<Object>>& held, uint32_t thread)
    {
        std::lock_guard lock(m_mutex);
        for (auto& weak : held) {
            auto object = weak.lock();
            if (object && object->owner == thread) {
                object->owner = kNoThreadId;
                object->depth = 0;
                object->abandoned = true;
            }
        }
        m_changed.notify_all();
    }

private:
    Object* find(Handle handle)
    {
        auto it = m_handles.find(handle);
        return it == m_handles.end() ? nullptr : it->second.get();
    }

    // Takes an available object; true when it was an abandoned mutex.
    static bool take(Object& object, const std::shared_ptr<Object>& shared, uint32_t self);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Handle, std::shared_ptr<Object>> m_handles;
    std::map<std::wstring, std::weak_ptr<Object>> m_names;
    std::uintptr_t m_nextHandle = 0x1000;
};

// Never destroyed: threads that end during the process's shutdown still
// hand back their mutexes to it.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

// The mutexes the calling thread owns, abandoned when it ends.
class HeldByThisThread {
public:
    ~HeldByThisThread()
    {
        if (!m_held.empty())
            registry().abandon(m_held, CurrentThreadId());
    }
    // Called under the registry's lock once the thread owns the object.
    // Entries of mutexes the thread has released since are dropped here, so
    // a thread that takes a mutex on every pass of its loop keeps one entry.
    void add(const std::shared_ptr<Object>& object, uint32_t self)
    {
        std::erase_if(m_held, [&](const auto& weak) {
            const auto held = weak.lock();
            return !held || held == object || held->owner != self;
        });
        m_held.push_back(object);
    }

private:
    std::vector<std::weak_ptr<Object>> m_held;
};

bool Registry::take(Object& object, const std::shared_ptr<Object>& shared, uint32_t self)
{
    if (!object.isMutex) {
        if (!object.manualReset)
            object.signalled = false;
        return false;
    }
    if (object.owner != self) {
        object.owner = self;
        object.depth = 0;
        thread_local HeldByThisThread held;
        held.add(shared, self);
    }
    ++object.depth;
    const bool abandoned = object.abandoned;
    object.abandoned = false;
    return abandoned;
}

} // namespace

Handle createMutex(const wchar_t* name, bool initialOwner)
{
    return registry().create(name, true, false, initialOwner);
}

Handle createEvent(const wchar_t* name, bool manualReset, bool initialState)
{
    return registry().create(name, false, manualReset, initialState);
}

bool closeHandle(Handle handle) { return registry().close(handle); }
bool exists(const wchar_t* name) { return registry().exists(name); }
bool releaseMutex(Handle mutex) { return registry().release(mutex); }
bool ownedByCallingThread(Handle mutex) { return registry().ownedBy(mutex, CurrentThreadId()); }
bool setEvent(Handle event) { return registry().setEvent(event, true); }
bool resetEvent(Handle event) { return registry().setEvent(event, false); }

uint32_t waitForOne(Handle object, int milliseconds) { return registry().wait(&object, 1, true, milliseconds); }

uint32_t waitForAny(const Handle* objects, unsigned count, int milliseconds)
{
    return registry().wait(objects, count, false, milliseconds);
}

uint32_t waitForAll(const Handle* objects, unsigned count, int milliseconds)
{
    return registry().wait(objects, count, true, milliseconds);
}

} // namespace platform::named
