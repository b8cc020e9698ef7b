#pragma once

#include "foundation/CriticalSection.h"
#include "gps/IFiducial.h"

#include <memory>

// Makes the fiducial arrangements and keeps the one the tracker session
// shares with the rest of the process.
class FiducialFactory {
public:
    FiducialFactory& operator=(const FiducialFactory&) { return *this; }

    // A fresh arrangement for 0 to 3 sensors; empty for any other count.
    static std::unique_ptr<IFiducial> CreateFiducial(int count);
    // The shared arrangement for that many sensors, replaced by a fresh one
    // when the count changes (earlier holders keep theirs); empty, and the
    // held one released, for an unsupported count.
    static std::shared_ptr<IFiducial> GetFiducial(int count);
    static void DestroyFiducial();

private:
    static std::shared_ptr<IFiducial> m_fiducial;
    static CriticalSection m_csFiducial;
};
