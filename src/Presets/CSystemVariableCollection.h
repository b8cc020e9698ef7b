#pragma once

#include "actions/ActionEnums.h"
#include "commonui/StateChangeTypes.h"
#include "platform/CString.h"
#include "variables/CVariableCollection.h"

// The process-wide store of the system variables (settings that belong to
// no preset, such as the institution name and the freeze state), with the
// operator's user mode. Every change of user mode is published as the
// "User Modes" feedback and on the user-mode signal. Runs on the GUI thread.
class CSystemVariableCollection : public CVariableCollection {
public:
    using Callback3D4D = bool (*)();

    CSystemVariableCollection() = default;
    ~CSystemVariableCollection() override;

    bool Load();
    bool Save();
    CString GetSystemVar(const char* id);
    bool GetFreeze() const;
    bool SetFreeze(bool frozen);

    UserMode GetUserMode() { return m_userMode; }
    bool IsMajorUserMode() const { return m_userMode == m_lastMajorUserMode; }
    bool IsUserModeImaging() const { return m_userMode == 0; }
    bool IsUserModeMeasurements() const { return m_userMode == 1; }
    bool IsUserModeAnnotateText() const { return m_userMode == 2; }
    bool IsUserModeAnnotateArrow() const { return m_userMode == 3; }
    bool IsUserModePictograms() const { return m_userMode == 4; }
    bool IsUserMode3DROIPlacement() const { return m_userMode == 5; }
    bool IsUserModeGpsMarkPlacement() const { return m_userMode == 6; }
    bool IsUserModeAnnotateRoiBox() const { return m_userMode == 7; }

    void EnterUserModeImaging() { EnterMode(UserMode(0)); }
    void EnterLastMajorUserMode() { EnterMode(m_lastMajorUserMode); }
    void ToggleUserModeMeasurements();
    void ToggleUserModeAnnotateText();
    void ToggleUserModeAnnotateArrow();
    void ToggleUserModePictograms();
    void ToggleUserModeAnnotateRoiBox();
    void ToggleUserModeGpsMarkPlacement();
    void ToggleUserMode3DROIPlacement();
    void Set3D4DCallback(Callback3D4D callback) { m_callback3D4D = callback; }

private:
    void EnterMode(UserMode mode);
    // Annotation and placement modes go back to the major mode they were
    // entered from.
    void ToggleMinor(int mode);
    static void FireUserModeChange(UserMode mode, UserModeParam param);

    UserMode m_userMode = UserMode(0);
    UserMode m_lastMajorUserMode = UserMode(0);
    UserMode m_previousUserMode = UserMode(0);
    Callback3D4D m_callback3D4D = nullptr;
};
