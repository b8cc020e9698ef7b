/*
 * Owns the list of probes and answers lookups by position or by id. Lookups by id go through
 * GetProbeIndex, whose -1 for an unknown id becomes a null pointer in GetAt. Loading destroys the
 * old probes and moves the selection in VariableReader over to the new ones.
 */
#include "variables/CProbeCollection.h"

#include "variables/VariableReader.h"

#include <algorithm>

CProbeCollection CProbeCollection::m_collection;

CProbeCollection& CProbeCollection::getInstance()
{
    return m_collection;
}

CProbeCollection::~CProbeCollection()
{
    RemoveAll();
}

bool CProbeCollection::Load(ProbeLoadLevel level, int moduleVersion)
{
    // The probe in use may point into this list; it must not outlive it.
    const KvzProbe* inUse = VariableReader::m_probe;
    // A selected probe that is not owned by this list survives the reload and is left alone.
    const bool inUseIsOurs = std::any_of(m_probes.begin(), m_probes.end(),
                                         [inUse](const auto& probe) { return probe.get() == inUse; });
    // The id must be read now, since RemoveAll destroys the probe it comes from.
    const int inUseId = inUseIsOurs ? inUse->getId() : -1;
    RemoveAll();
    KvzProbeFactory factory(level, moduleVersion);
    bool loaded = factory.firstProbe();
    if (loaded) {
        while (auto probe = factory.getNextProbe())
            m_probes.push_back(std::move(probe));
    }
    // Selects the first new probe with the same id, or null when there is none, as after a failed
    // load.
    if (inUseIsOurs)
        VariableReader::m_probe = FindProbe(inUseId);
    return loaded;
}

int CProbeCollection::GetSize() const
{
    return static_cast<int>(m_probes.size());
}

const KvzProbe* CProbeCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_probes[static_cast<std::size_t>(index)].get();
}

int CProbeCollection::GetProbeIndex(int probeId) const
{
    for (int index = 0; index < GetSize(); ++index) {
        if (m_probes[static_cast<std::size_t>(index)]->getId() == probeId)
            return index;
    }
    return -1;
}

const KvzProbe* CProbeCollection::FindProbe(int probeId) const
{
    return GetAt(GetProbeIndex(probeId));
}

int CProbeCollection::GetFirstProbeID() const
{
    // An empty list gives -1, so front() is not called on it.
    return m_probes.empty() ? -1 : m_probes.front()->getId();
}

std::wstring CProbeCollection::GetProbeIconPath(int probeId) const
{
    const KvzProbe* probe = FindProbe(probeId);
    return probe ? probe->getImgPath() : std::wstring();
}

void CProbeCollection::RemoveAll()
{
    m_probes.clear();
}

void CProbeCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_probes.erase(m_probes.begin() + index);
}
