#include "Measurements/CMeasurementActionControl.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"

#include <new>

namespace {

constexpr int kModeB = 0;
constexpr int kModeCompound = 8;

} // namespace

CMeasurementActionControl::~CMeasurementActionControl()
{
    m_collection = nullptr;
    m_modeVariables = nullptr;
}

CMeasurement* CMeasurementActionControl::createMmt(CMeasurementDescriptor& descriptor)
{
    return m_collection ? m_collection->CreateMmt(descriptor) : nullptr;
}

bool CMeasurementActionControl::supportsFollicles(bool compoundToo) const
{
    if (!m_collection || !m_modeVariables)
        return false;
    const int mode = static_cast<int>(m_modeVariables->GetModeID());
    if (mode != kModeB && !(compoundToo && mode == kModeCompound))
        return false;
    return m_collection->m_packages.GetPackage().SupportsAutoTraceFollicle();
}

bool CMeasurementActionControl::isSupportAutoTraceFeature() const
{
    return supportsFollicles(true);
}

bool CMeasurementActionControl::isSupportAutoFollicleDemo() const
{
    return supportsFollicles(false);
}

CMeasurementActionControl* CMeasurementActionControlFactory::newBasicCtrl(CMeasurementCollection* collection,
                                                                          CModeVariableCollection* modeVariables)
{
    destroyBasicCtrl();
    m_mmtCtrl = new (std::nothrow) CMeasurementActionControl(collection, modeVariables);
    return m_mmtCtrl;
}

void CMeasurementActionControlFactory::destroyBasicCtrl()
{
    delete m_mmtCtrl;
    m_mmtCtrl = nullptr;
}

CAutoTraceMeasurementActionControl* CMeasurementActionControlFactory::newAutoTraceCtrl(
    CMeasurementCollection* collection, CModeVariableCollection* modeVariables)
{
    destroyAutoTraceCtrl();
    m_autoTraceCtrl = new (std::nothrow) CAutoTraceMeasurementActionControl(collection, modeVariables);
    return m_autoTraceCtrl;
}

void CMeasurementActionControlFactory::destroyAutoTraceCtrl()
{
    delete m_autoTraceCtrl;
    m_autoTraceCtrl = nullptr;
}
