#pragma once

#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CMeasurement.h"

#include <memory>
#include <vector>

// A tool whose boundary is traced by the shared segmentation engine from a
// seed the operator points at. While in automatic mode the collection keeps
// reusing it instead of starting a fresh tool.
class CAutoTrace : public CMeasurement {
public:
    ~CAutoTrace() override = default;

    bool IsAutoMode() const { return m_autoMode; }
    virtual void SetAutoMode(bool autoMode) { m_autoMode = autoMode; }
    // False for a seed with a negative coordinate.
    virtual bool SetSeedPos(const UPoint& seed, float regionWidth, float regionHeight);
    virtual bool isValid() const { return m_boundary.size() > 2; }
    virtual int GetFineTuneIndex() const { return m_fineTuneIndex; }
    virtual int GetFineTuneMax() const { return 20; }
    virtual void SetFineTuneIndex(int index);
    virtual void SetDistanceTuneIndex(int index);
    void Convert2Manual() { SetAutoMode(false); }

    int GetDistanceTuneIndex() const { return m_distanceTuneIndex; }
    const UPoint& GetSeedPos() const { return m_seed; }
    const std::vector<UPoint>& GetBoundary() const { return m_boundary; }

    // Keeps an engine of the same type; any other type replaces it, and a
    // type without an engine leaves none.
    static void CreateEngine(CAutoTraceComputeEngine::computeEngineType type);
    static CAutoTraceComputeEngine* GetEngine() { return engine().get(); }

protected:
    void SetBoundary(std::vector<UPoint> boundary) { m_boundary = std::move(boundary); }

private:
    static std::unique_ptr<CAutoTraceComputeEngine>& engine();

    bool m_autoMode = true;
    UPoint m_seed{-1, -1};
    std::vector<UPoint> m_boundary;
    int m_fineTuneIndex = 0;
    int m_distanceTuneIndex = 0;
};
