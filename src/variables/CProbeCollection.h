#pragma once

#include "sysutil/KvzProbe.h"
#include "sysutil/KvzProbeFactory.h"

#include <memory>
#include <string>
#include <vector>

// The probes the scanner knows, from probes.xml in the Settings folder, in
// file order. One instance per process, empty until loaded at start-up.
// Pointers handed out stay valid until the next Load.
class CProbeCollection {
public:
    static CProbeCollection& getInstance();

    virtual ~CProbeCollection();
    CProbeCollection(const CProbeCollection&) = delete;
    CProbeCollection& operator=(const CProbeCollection&) = delete;

    // Replaces the list with the probes the level admits for the module
    // version. False, leaving the list empty, when the file or its "probes"
    // element cannot be reached.
    bool Load(ProbeLoadLevel level, int moduleVersion);

    int GetSize() const;
    const KvzProbe* GetAt(int index) const;
    // The first probe with the id wins.
    const KvzProbe* FindProbe(int probeId) const;
    int GetProbeIndex(int probeId) const;
    int GetFirstProbeID() const;
    std::wstring GetProbeIconPath(int probeId) const;

private:
    CProbeCollection() = default;

    void RemoveAll();
    void RemoveAt(int index);

    std::vector<std::unique_ptr<const KvzProbe>> m_probes;

    static CProbeCollection m_collection;
};
