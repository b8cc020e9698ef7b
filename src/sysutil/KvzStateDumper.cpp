#include "sysutil/KvzStateDumper.h"

#include <set>

namespace {

constexpr int kDumpAllWaitMs = 1000;

std::set<const KvzStateDumper*>& registry()
{
    static std::set<const KvzStateDumper*> objects;
    return objects;
}

// Holds the registry mutex for a scope; the owner may take it again, so a
// dump may create or destroy registered objects.
class RegistryLock {
public:
    explicit RegistryLock(int milliseconds)
        : m_locked(kvzMutex::mtx_lock(KvzStateDumper::m_dumpHelper.mutex(), milliseconds))
    {
    }
    ~RegistryLock()
    {
        if (m_locked)
            kvzMutex::mtx_unlock(KvzStateDumper::m_dumpHelper.mutex());
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    bool locked() const { return m_locked; }

private:
    bool m_locked;
};

} // namespace

// Defined before m_dumpHelper so that the registry outlives it.
static const bool registryMade = (registry(), true);
KvzStateDumper::DumpHelper KvzStateDumper::m_dumpHelper;
std::wstring KvzStateDumper::m_rootpath;

KvzStateDumper::DumpHelper::DumpHelper()
    : m_mutex(kvzMutex::mtx_create())
{
}

KvzStateDumper::DumpHelper::~DumpHelper()
{
    kvzMutex::mtx_close(m_mutex);
}

KvzStateDumper::KvzStateDumper()
{
    RegistryLock lock(-1);
    registry().insert(this);
}

KvzStateDumper::KvzStateDumper(const KvzStateDumper&) {}

KvzStateDumper::~KvzStateDumper()
{
    RegistryLock lock(-1);
    registry().erase(this);
}

void KvzStateDumper::dumpAll(const std::wstring& folder)
{
    RegistryLock lock(kDumpAllWaitMs);
    if (!lock.locked())
        return;
    const std::wstring target = folder.empty() ? m_rootpath : folder;
    // A copy: a dump may add or remove registered objects.
    const std::set<const KvzStateDumper*> objects = registry();
    for (const KvzStateDumper* object : objects) {
        if (registry().count(object))
            object->dump(target);
    }
}

void KvzStateDumper::setRootPath(const std::wstring& folder)
{
    RegistryLock lock(-1);
    m_rootpath = folder;
}

std::wstring KvzStateDumper::getRootPath()
{
    return m_rootpath;
}
