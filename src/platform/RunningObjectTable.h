#pragma once

#include "platform/ComBase.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The process's running objects by their program id ("RaxaCOM.Server.1"):
// how a callback that carries no context finds the one live object of a
// class. Get hands out a lease; revoking a registration waits until no lease
// of it is out, so an object never goes while a callback still uses it. A
// lease must therefore not be held by a thread that revokes.
class RunningObjectTable {
public:
    static RunningObjectTable& Instance();

    // The registration's cookie (never 0). A second registration of a
    // program id stays behind the first: Get finds the earliest still in
    // place.
    HRESULT Register(const std::wstring& progId, void* object, std::uint32_t* cookie);
    // E_INVALIDARG for an unknown cookie.
    HRESULT Revoke(std::uint32_t cookie);

    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        explicit operator bool() const { return m_object != nullptr; }
        template <class T>
        T* As() const
        {
            return static_cast<T*>(m_object);
        }

    private:
        friend class RunningObjectTable;
        Lease(RunningObjectTable* table, std::uint32_t cookie, void* object)
            : m_table(table), m_cookie(cookie), m_object(object), m_holder(std::this_thread::get_id())
        {
        }
        void release();

        RunningObjectTable* m_table = nullptr;
        std::uint32_t m_cookie = 0;
        void* m_object = nullptr;
        std::thread::id m_holder;
    };

    // An empty lease when nothing runs under the id (MK_E_UNAVAILABLE).
    Lease Get(const std::wstring& progId);
    bool IsRegistered(std::uint32_t cookie);

private:
    struct Entry {
        std::uint32_t cookie;
        std::wstring progId;
        void* object;
        // One entry per lease out.
        std::vector<std::thread::id> holders;
    };
    void endLease(std::uint32_t cookie, std::thread::id holder);

    std::mutex m_mutex;
    std::condition_variable m_leaseEnded;
    std::uint32_t m_lastCookie = 0;
    std::vector<Entry> m_entries;
};

// Nothing runs under the program id.
inline constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
