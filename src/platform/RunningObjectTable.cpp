#include "platform/RunningObjectTable.h"

#include <algorithm>

RunningObjectTable& RunningObjectTable::Instance()
{
    static RunningObjectTable table;
    return table;
}

HRESULT RunningObjectTable::Register(const std::wstring& progId, void* object, std::uint32_t* cookie)
{
    if (object == nullptr || cookie == nullptr)
        return E_INVALIDARG;
    const std::lock_guard lock(m_mutex);
    *cookie = ++m_lastCookie;
    m_entries.push_back({*cookie, progId, object, {}});
    return S_OK;
}

HRESULT RunningObjectTable::Revoke(std::uint32_t cookie)
{
    std::unique_lock lock(m_mutex);
    auto find = [&] {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.cookie == cookie; });
    };
    if (find() == m_entries.end())
        return E_INVALIDARG;
    const std::thread::id self = std::this_thread::get_id();
    m_leaseEnded.wait(lock, [&] {
        const std::vector<std::thread::id>& holders = find()->holders;
        return std::all_of(holders.begin(), holders.end(), [&](std::thread::id holder) { return holder == self; });
    });
    m_entries.erase(find());
    return S_OK;
}

bool RunningObjectTable::IsRegistered(std::uint32_t cookie)
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.cookie == cookie; });
}

RunningObjectTable::Lease RunningObjectTable::Get(const std::wstring& progId)
{
    const std::lock_guard lock(m_mutex);
    for (Entry& entry : m_entries) {
        if (entry.progId == progId) {
            entry.holders.push_back(std::this_thread::get_id());
            return Lease(this, entry.cookie, entry.object);
        }
    }
    return {};
}

void RunningObjectTable::endLease(std::uint32_t cookie, std::thread::id holder)
{
    {
        const std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            if (entry.cookie != cookie)
                continue;
            const auto it = std::find(entry.holders.begin(), entry.holders.end(), holder);
            if (it != entry.holders.end())
                entry.holders.erase(it);
        }
    }
    m_leaseEnded.notify_all();
}

RunningObjectTable::Lease::Lease(Lease&& other) noexcept
    : m_table(other.m_table), m_cookie(other.m_cookie), m_object(other.m_object), m_holder(other.m_holder)
{
    other.m_table = nullptr;
    other.m_object = nullptr;
}

RunningObjectTable::Lease& RunningObjectTable::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        release();
        m_table = other.m_table;
        m_cookie = other.m_cookie;
        m_object = other.m_object;
        m_holder = other.m_holder;
        other.m_table = nullptr;
        other.m_object = nullptr;
    }
    return *this;
}

RunningObjectTable::Lease::~Lease()
{
    release();
}

void RunningObjectTable::Lease::release()
{
    if (m_table != nullptr)
        m_table->endLease(m_cookie, m_holder);
    m_table = nullptr;
    m_object = nullptr;
}
