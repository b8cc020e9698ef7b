#pragma once

#include "platform/Message.h"

class CZoneCollection;
class CMeasurementCollection;
class KvzProbe;
class CProbeSelector;
class CModeVariableCollection;
class CStudyreviewWnd;
class CProbeCollection;
class CSystemVariableCollection;
class CReportOverlay;
class CDisplayCollection;

// What the console asks of the host's 3-D view: whether 3-D imaging runs,
// and the view's state (1 and 2 are the states the console tells apart).
class IConsoleView3D {
public:
    virtual ~IConsoleView3D() = default;
    virtual bool IsActive() const = 0;
    virtual int GetState() const = 0;
};

// What the host is busy with, as the imaging parameters page asks it: while
// the answer is yes, the page stays off the touch screen.
class IConsoleActivity {
public:
    virtual ~IConsoleActivity() = default;
    virtual bool IsBusy() const = 0;
};

// The host's collaborators as the console reads them. The original record
// was twelve 32-bit words; here every field is a full pointer, and the
// record is copied whole as a value. The console owns none of them.
struct _orvenaParams {
    CZoneCollection* zoneCollection = nullptr;
    CMeasurementCollection* measurementCollection = nullptr;
    const KvzProbe* probe = nullptr;
    CProbeSelector* probeSelector = nullptr;
    CModeVariableCollection* modeVariables = nullptr;
    CStudyreviewWnd* reviewWnd = nullptr;
    IConsoleView3D* view3D = nullptr;
    CProbeCollection* probeCollection = nullptr;
    CSystemVariableCollection* systemVariables = nullptr;
    CReportOverlay* reportOverlay = nullptr;
    HWND patientWnd = nullptr;
    CDisplayCollection* displayCollection = nullptr;
    IConsoleActivity* activity = nullptr;
};
