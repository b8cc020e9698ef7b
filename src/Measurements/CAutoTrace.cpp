#include "Measurements/CAutoTrace.h"

std::unique_ptr<CAutoTraceComputeEngine>& CAutoTrace::engine()
{
    static std::unique_ptr<CAutoTraceComputeEngine> shared;
    return shared;
}

void CAutoTrace::CreateEngine(CAutoTraceComputeEngine::computeEngineType type)
{
    auto& shared = engine();
    if (shared && shared->GetType() == type)
        return;
    shared.reset();
    if (type == CAutoTraceComputeEngine::eFollicleEngine)
        shared = std::make_unique<CAutoTraceComputeEngine>(type);
}

bool CAutoTrace::SetSeedPos(const UPoint& seed, float regionWidth, float regionHeight)
{
    if (seed.x < 0 || seed.y < 0)
        return false;
    m_seed = seed;
    m_calipers.clear();
    AddCaliper(seed);
    if (CAutoTraceComputeEngine* shared = GetEngine())
        shared->SetSeed(seed, regionWidth, regionHeight);
    return true;
}

void CAutoTrace::SetFineTuneIndex(int index)
{
    m_fineTuneIndex = index;
    CalcValue();
}

void CAutoTrace::SetDistanceTuneIndex(int index)
{
    m_distanceTuneIndex = index;
    CalcValue();
}
