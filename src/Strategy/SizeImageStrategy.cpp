#include "Strategy/SizeImageStrategy.h"

#include "variables/CAssignedVariableCollection.h"

#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

void SizeImageStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    static const varAssignments kVariables[] = {
        {"Rectangle", VARTYPE_RECTANGLE, ACCESS_READ},
        {"Live", VARTYPE_INTEGER, ACCESS_READ},
        {"Index", VARTYPE_INTEGER, ACCESS_READ},
        {"Freeze", VARTYPE_INTEGER, ACCESS_READ},
        {"Dual Quad", VARTYPE_BOOLEAN, ACCESS_READ},
        {"User Zoom", VARTYPE_INTEGER, ACCESS_READ},
        {"User Zoom Offset", VARTYPE_POINT, ACCESS_READ},
        {"Initial Zoom", VARTYPE_INTEGER, ACCESS_READ},
        {"B Sampling freq", VARTYPE_INTEGER, ACCESS_READ},
        {"B deviation angle", VARTYPE_INTEGER, ACCESS_READ},
        {"Probe extension angle", VARTYPE_INTEGER, kReadWrite},
        {"HD Zoom On", VARTYPE_BOOLEAN, ACCESS_READ},
        {"Depth", VARTYPE_INTEGER, ACCESS_READ},
        {"Sector", VARTYPE_INTEGER, ACCESS_READ},
        {"BWImage Rect", VARTYPE_RECTANGLE, kReadWrite},
        {"Microns", VARTYPE_POINT, ACCESS_WRITE},
        {"Origin", VARTYPE_POINT, ACCESS_WRITE},
        {"SoundVelocity", VARTYPE_INTEGER, ACCESS_READ},
    };
    for (const varAssignments& entry : kVariables)
        VariableUtility::AddAssignment(list, entry.name, entry.type, entry.access);
}

void SizeImageStrategy::Update(VariableChangeSet& changed, bool)
{
    GetIntVariable("Freeze", 0, 0, nullptr, nullptr);
    const int index = GetIntVariable("Index", 0, 0, nullptr, nullptr);
    const int live = GetIntVariable("Live", 0, 0, nullptr, nullptr);
    // Only the live panel sizes the image.
    if (index != live)
        return;
    const int sector = GetIntVariable("Sector", -1, 0, nullptr, nullptr);

    // A sector wider than the aperture widens the field of view beyond it.
    int extensionAngle = 0;
    if (CVariable<int>* extension = m_assignedVariables ? m_assignedVariables->WriteInt("Probe extension angle")
                                                        : nullptr) {
        if (sector > 100)
            extension->Increment(false, changed);
        else
            extension->Decrement(false, changed);
        extensionAngle = extension->GetValue();
    }

    const bool hdZoom = GetBoolVariable("HD Zoom On", false, false, nullptr);
    const int samplingFrequency = GetIntVariable("B Sampling freq", -1, 0, nullptr, nullptr);
    const int deviation = GetIntVariable("B deviation angle", 0, 0, nullptr, nullptr);
    const int zoom = GetIntVariable("User Zoom", 100, 0, nullptr, nullptr);
    const UPoint offset = GetPointVariable("User Zoom Offset", UPoint(0, 0));
    const int soundVelocity = GetIntVariable("SoundVelocity", 1540, 0, nullptr, nullptr);
    const int depth = GetIntVariable("Depth", -1, 0, nullptr, nullptr);
    const int initialZoom = GetIntVariable("Initial Zoom", 100, 0, nullptr, nullptr);
    URect window = GetRectVariable("BWImage Rect", URect());
    const URect display = GetRectVariable("Rectangle", URect(0, 0, 0, 0));

    UPoint microns;
    UPoint origin;
    if (hdZoom) {
        const int scale = sysutil::GetProfileIntW(L"Settings", L"HDZoomScale", 100);
        if (sysutil::SizeImageZoom(display, m_probe, samplingFrequency, deviation, extensionAngle, zoom, offset,
                                   window, microns, origin, scale, soundVelocity)) {
            UpdateVariable("Microns", microns, &changed);
            UpdateVariable("Origin", origin, &changed);
        }
        return;
    }
    const bool dualQuad = GetBoolVariable("Dual Quad", false, false, nullptr);
    if (sysutil::SizeImage(display, depth, sector, m_probe, samplingFrequency, deviation, extensionAngle, initialZoom,
                           zoom, offset, window, microns, origin, dualQuad, soundVelocity, false)) {
        UpdateVariable("Microns", microns, &changed);
        UpdateVariable("Origin", origin, &changed);
        UpdateVariable("BWImage Rect", window, &changed);
    }
}
