#pragma once

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/KvzProbe.h"

#include <memory>

// How far down the release states a walk goes: a probe is handed out when
// its release status is not above the level.
enum ProbeLoadLevel : std::int32_t {
    LOAD_RELEASED = 0,
    LOAD_DEMO = 1,
    LOAD_ALL = 2,
};

// Walks probes.xml in the Settings folder: firstProbe, then getNextProbe
// until it returns null. The file is open only while a walk runs.
class KvzProbeFactory {
public:
    KvzProbeFactory(ProbeLoadLevel level, int moduleVersion);
    ~KvzProbeFactory();
    KvzProbeFactory(const KvzProbeFactory&) = delete;
    KvzProbeFactory& operator=(const KvzProbeFactory&) = delete;

    // Starts a walk (again from the first probe when one runs). False when
    // the file does not open or has no "probes" element.
    bool firstProbe();
    // The next probe the level admits; null at the end, which ends the walk.
    std::unique_ptr<const KvzProbe> getNextProbe();

    // The probe id that stands in when no probe is connected.
    static int getDummyProbeId() { return m_dummyProbeId; }

private:
    void endWalk();

    ProbeLoadLevel m_level;
    int m_moduleVersion;
    kvzXMLFile m_file;
    kvzXMLNode m_probes;
    kvzXMLNode m_current;

    static const int m_dummyProbeId = 5;
};
