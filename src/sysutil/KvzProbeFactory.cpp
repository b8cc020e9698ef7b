#include "sysutil/KvzProbeFactory.h"

#include "sysutil/kvzPath.h"

KvzProbeFactory::KvzProbeFactory(ProbeLoadLevel level, int moduleVersion)
    : m_level(level), m_moduleVersion(moduleVersion)
{
}

KvzProbeFactory::~KvzProbeFactory()
{
    endWalk();
}

void KvzProbeFactory::endWalk()
{
    m_probes = kvzXMLNode();
    m_current = kvzXMLNode();
    m_file.close();
}

bool KvzProbeFactory::firstProbe()
{
    endWalk();
    if (m_file.open(kvzPath::getPath(kvzPath::Settings, L"probes.xml"), true)) {
        m_probes = m_file.getRootElement().getChildByName(L"probes", false);
        if (m_probes.isValid())
            return true;
    }
    endWalk();
    return false;
}

std::unique_ptr<const KvzProbe> KvzProbeFactory::getNextProbe()
{
    while (m_probes.isValid()) {
        if (m_current.isValid())
            m_current.switchToNextElement();
        else
            m_current = m_probes.getFirstChild();
        if (!m_current.isValid())
            break;
        auto probe = std::make_unique<KvzProbe>(m_current, m_moduleVersion);
        const KvzProbe::ReleaseStatus status = probe->getReleaseStatus();
        const bool dropped = (status == KvzProbe::DEMO || status == KvzProbe::NOT_ENABLED)
                             && static_cast<int>(status) > static_cast<int>(m_level);
        if (!dropped)
            return probe;
    }
    endWalk();
    return nullptr;
}
