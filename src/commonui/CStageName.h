#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"

class CWnd;

// The stage label of the images being captured: the labels of the active
// sequence of the user's autolabels.xml, and the one in force. Settings
// "CaptureLabels", "CaptureLabelsInc" and "ActiveLabelSequence" of
// "Settings\Capture".
class CStageName {
public:
    // Reloads the settings and the labels.
    static void Init();
    static CString GetCurrent();
    static bool IsEnabled() { return m_enabled; }
    static void SetEnabled(bool on);
    // Only while "CaptureLabelsInc" is on.
    static void Next();
    static void Previous();
    static void setWindow(CWnd* window) { m_pWnd = window; }

    static bool m_enabled;
    static bool m_autoinc;
    static int m_index;
    static CStringArray m_names;
    static CString m_currentLabel;
    static CWnd* m_pWnd;

private:
    CStageName() = default;
    ~CStageName() = default;
    static void step(int delta);
    static void redraw();
};
