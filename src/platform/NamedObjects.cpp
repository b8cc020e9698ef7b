#include "platform/NamedObjects.h"

#include "platform/ThreadId.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::named {

namespace {

struct Object {
    bool isMutex = false;
    std::wstring name;
    // Events, under the registry's lock.
    bool manualReset = false;
    bool signalled = false;
    // Mutexes. The owner changes by compare-and-swap, so that a free mutex is
    // taken without the registry's lock; depth is the owner's alone.
    std::atomic<uint32_t> owner{kNoThreadId};
    unsigned depth = 0;
    std::atomic<bool> abandoned{false};
    // Threads asleep in the registry until this object changes.
    std::atomic<int> sleepers{0};

    bool available(uint32_t self) const
    {
        if (!isMutex)
            return signalled;
        const uint32_t holder = owner.load();
        return holder == kNoThreadId || holder == self;
    }
};

using Clock = std::chrono::steady_clock;

class HeldByThisThread;
HeldByThisThread& heldByThisThread();

// Every close of a handle changes the generation, so a thread's remembered
// look-ups of handles are good only while it stays the same.
std::atomic<uint64_t> g_closeGeneration{0};

// The last handles the calling thread looked up, with whether the thread
// has listed their mutex among those it held. A handle closed since is found
// again in the registry (and then not found); closing a handle while another
// thread still uses it is the caller's fault, as on the platform.
class RecentHandles {
public:
    struct Entry {
        Handle handle = nullptr;
        Object* object = nullptr;
        uint64_t generation = 0;
        bool listed = false;
    };

    Entry* find(Handle handle)
    {
        const uint64_t generation = g_closeGeneration.load();
        for (auto& entry : m_entries)
            if (entry.handle == handle && entry.object && entry.generation == generation)
                return &entry;
        return nullptr;
    }
    void remember(Handle handle, Object* object, uint64_t generation)
    {
        m_entries[m_next] = {handle, object, generation, false};
        m_next = (m_next + 1) % m_entries.size();
    }
    // The calling thread's id, asked once.
    uint32_t self()
    {
        if (m_self == kNoThreadId)
            m_self = CurrentThreadId();
        return m_self;
    }

private:
    std::array<Entry, 4> m_entries{};
    size_t m_next = 0;
    uint32_t m_self = kNoThreadId;
};

// Initial-exec: the library is linked with its programs, never opened late, so
// the lock and unlock paths reach it without a call.
__attribute__((tls_model("initial-exec"))) thread_local RecentHandles t_recentHandles;

// One lock and one condition for every object: a wait for several objects
// then sees them all in one consistent state, which the indivisible wait for
// all needs, and the registry is small and its operations short. A free mutex
// that the calling thread has held before is taken, and a mutex let go,
// without the lock (see lockFast and release).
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
                take(object, CurrentThreadId());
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
        ++g_closeGeneration;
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
        const auto* known = mutexOf(handle);
        if (!known || known->object->owner.load() != t_recentHandles.self())
            return false;
        if (--known->object->depth == 0)
            letGo(*known->object);
        return true;
    }

    bool ownedBy(Handle handle, uint32_t thread)
    {
        const auto* known = mutexOf(handle);
        return known && known->object->owner.load() == thread;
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

    // A free mutex taken without the registry's lock, or one the caller
    // already owns taken again; false sends the caller the long way.
    bool lockFast(Handle handle, uint32_t& result);

    uint32_t wait(const Handle* handles, unsigned count, bool all, int milliseconds)
    {
        if (count == 0 || !handles)
            return kWaitFailed;
        const uint32_t self = CurrentThreadId();
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
        std::unique_lock lock(m_mutex);
        for (;;) {
            Pass pass;
            for (unsigned i = 0; i < count; ++i) {
                auto it = m_handles.find(handles[i]);
                if (it == m_handles.end())
                    return kWaitFailed;
                pass.add(it->second);
            }
            // Counted as asleep before looking: an owner letting go without
            // the lock then either is seen here or sees this thread.
            if (all) {
                if (const auto result = takeAll(pass.objects(), self))
                    return *result;
            } else {
                for (unsigned i = 0; i < count; ++i) {
                    const auto& object = pass.objects()[i];
                    if (object->available(self) && take(object, self))
                        return consumeAbandoned(*object) + i;
                }
            }
            if (milliseconds >= 0 && Clock::now() >= deadline)
                return kWaitTimeout;
            if (milliseconds < 0)
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, deadline);
        }
    }

    // Frees what an ending thread still owns.
    void abandon(const std::vector<std::weak_ptr<Object>>& held, uint32_t thread)
    {
        std::lock_guard lock(m_mutex);
        for (auto& weak : held) {
            auto object = weak.lock();
            if (object && object->owner.load() == thread) {
                object->depth = 0;
                object->abandoned = true;
                object->owner.store(kNoThreadId);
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

    // The calling thread's look-up of a mutex handle: from its recent
    // look-ups, else from the map (and remembered); null for a handle that is
    // not an open mutex.
    RecentHandles::Entry* mutexOf(Handle handle)
    {
        if (!handle)
            return nullptr;
        if (auto* known = t_recentHandles.find(handle))
            return known;
        std::lock_guard lock(m_mutex);
        const uint64_t generation = g_closeGeneration.load();
        Object* object = find(handle);
        if (!object || !object->isMutex)
            return nullptr;
        t_recentHandles.remember(handle, object, generation);
        return t_recentHandles.find(handle);
    }

    // The objects of one look of a wait, kept alive and counted as asleep on
    // until the look ends.
    class Pass {
    public:
        Pass() = default;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass()
        {
            for (const auto& object : m_objects)
                --object->sleepers;
        }
        void add(const std::shared_ptr<Object>& object)
        {
            ++object->sleepers;
            m_objects.push_back(object);
        }
        const std::vector<std::shared_ptr<Object>>& objects() const { return m_objects; }

    private:
        std::vector<std::shared_ptr<Object>> m_objects;
    };

    // Takes the objects all together, or none of them: a free mutex may be
    // taken without the lock meanwhile, and then those already taken are
    // given back. The result; none when the caller must wait on.
    static std::optional<uint32_t> takeAll(const std::vector<std::shared_ptr<Object>>& objects, uint32_t self)
    {
        if (!std::all_of(objects.begin(), objects.end(), [self](const auto& o) { return o->available(self); }))
            return std::nullopt;
        size_t taken = 0;
        for (; taken < objects.size(); ++taken)
            if (!take(objects[taken], self))
                break;
        if (taken < objects.size()) {
            while (taken-- > 0)
                giveBack(*objects[taken]);
            return std::nullopt;
        }
        bool abandoned = false;
        for (const auto& o : objects)
            abandoned = consumeAbandoned(*o) == kWaitAbandoned || abandoned;
        return abandoned ? kWaitAbandoned : kWaitObject0;
    }

    // Takes an available object under the lock; false when a mutex was taken
    // without the lock by another thread first.
    static bool take(const std::shared_ptr<Object>& shared, uint32_t self);
    // Undoes a take of this pass, under the lock.
    static void giveBack(Object& object)
    {
        if (object.isMutex && --object.depth == 0)
            object.owner.store(kNoThreadId);
        else if (!object.isMutex && !object.manualReset)
            object.signalled = true;
    }
    static uint32_t consumeAbandoned(Object& object)
    {
        return object.isMutex && object.abandoned.load() && object.abandoned.exchange(false) ? kWaitAbandoned
                                                                                             : kWaitObject0;
    }

    // The owner lets go of a mutex for good; threads asleep on it wake.
    void letGo(Object& object)
    {
        object.owner.store(kNoThreadId);
        if (object.sleepers.load() > 0) {
            std::lock_guard lock(m_mutex);
            m_changed.notify_all();
        }
    }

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

// The mutexes the calling thread has taken, those it still owns abandoned
// when it ends. An entry stays after a release, so a thread that takes one
// mutex on every pass of its loop finds it listed and adds nothing.
class HeldByThisThread {
public:
    ~HeldByThisThread()
    {
        std::vector<std::weak_ptr<Object>> held;
        for (auto& entry : m_held)
            held.push_back(entry.weak);
        if (!held.empty())
            registry().abandon(held, CurrentThreadId());
    }
    bool lists(const Object* object) const
    {
        for (const auto& entry : m_held)
            if (entry.raw == object && !entry.weak.expired())
                return true;
        return false;
    }
    void add(const std::shared_ptr<Object>& object)
    {
        if (lists(object.get()))
            return;
        std::erase_if(m_held, [](const auto& entry) { return entry.weak.expired(); });
        m_held.push_back({object.get(), object});
    }

private:
    struct Entry {
        const Object* raw; // compared only while weak has not expired
        std::weak_ptr<Object> weak;
    };
    std::vector<Entry> m_held;
};

HeldByThisThread& heldByThisThread()
{
    thread_local HeldByThisThread held;
    return held;
}

bool Registry::take(const std::shared_ptr<Object>& shared, uint32_t self)
{
    Object& object = *shared;
    if (!object.isMutex) {
        if (!object.manualReset)
            object.signalled = false;
        return true;
    }
    uint32_t expected = kNoThreadId;
    if (object.owner.load() != self) {
        if (!object.owner.compare_exchange_strong(expected, self))
            return false;
        object.depth = 0;
        heldByThisThread().add(shared);
    }
    ++object.depth;
    return true;
}

bool Registry::lockFast(Handle handle, uint32_t& result)
{
    auto* known = mutexOf(handle);
    if (!known)
        return false;
    Object& object = *known->object;
    // A mutex the thread has not held before is listed the long way first,
    // so that it is abandoned should the thread end holding it.
    if (!known->listed && !(known->listed = heldByThisThread().lists(&object)))
        return false;
    const uint32_t self = t_recentHandles.self();
    uint32_t expected = kNoThreadId;
    if (object.owner.load() == self)
        ++object.depth;
    else if (object.owner.compare_exchange_strong(expected, self))
        object.depth = 1;
    else
        return false;
    result = consumeAbandoned(object);
    return true;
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

uint32_t waitForOne(Handle object, int milliseconds)
{
    uint32_t result = kWaitFailed;
    if (registry().lockFast(object, result))
        return result;
    return registry().wait(&object, 1, true, milliseconds);
}

uint32_t waitForAny(const Handle* objects, unsigned count, int milliseconds)
{
    return registry().wait(objects, count, false, milliseconds);
}

uint32_t waitForAll(const Handle* objects, unsigned count, int milliseconds)
{
    return registry().wait(objects, count, true, milliseconds);
}

} // namespace platform::named
