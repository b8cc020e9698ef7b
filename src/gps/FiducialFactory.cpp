/*
 * Builds the sensor arrangement for a given count and holds one shared copy, replaced when a
 * different count is asked for. GetFiducial and DestroyFiducial change that copy under one lock;
 * CreateFiducial touches no shared state.
 */
#include "gps/FiducialFactory.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/CFiducialDual.h"
#include "gps/CFiducialNone.h"
#include "gps/CFiducialSingle.h"
#include "gps/CFiducialTriple.h"

std::shared_ptr<IFiducial> FiducialFactory::m_fiducial;
CriticalSection FiducialFactory::m_csFiducial;

std::unique_ptr<IFiducial> FiducialFactory::CreateFiducial(int count)
{
    switch (count) {
    case 0: return std::make_unique<CFiducialNone>();
    case 1: return std::make_unique<CFiducialSingle>();
    case 2: return std::make_unique<CFiducialDual>();
    case 3: return std::make_unique<CFiducialTriple>();
    default: return nullptr;
    }
}

std::shared_ptr<IFiducial> FiducialFactory::GetFiducial(int count)
{
    CriticalSectionLock lock(m_csFiducial);
    if (m_fiducial && m_fiducial->GetSensorCount() != count)
        m_fiducial.reset();
    // An unsupported count leaves the pointer empty, so the next call tries CreateFiducial again.
    if (!m_fiducial)
        m_fiducial = CreateFiducial(count);
    return m_fiducial;
}

void FiducialFactory::DestroyFiducial()
{
    CriticalSectionLock lock(m_csFiducial);
    m_fiducial.reset();
}
