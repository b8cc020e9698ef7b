#pragma once

#include "actions/ActionEnums.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/StateChangeTypes.h"
#include "console/TouchPanel.h"
#include "platform/CString.h"

#include <map>
#include <vector>

class CTouchButton;
class kvzXMLNode;

// The imaging controls of the current imaging mode: one button set per touch
// layout name (a mode's live set and its frozen set), of which one is on
// screen. It follows the four state signals to pick its set and to show or
// hide itself; a press sends the button's Push1. Every button follows
// knob 21.
class CTouchPanelParams : public CTouchPanel,
                          public IImagingModeConsumer,
                          public IUserModeConsumer,
                          public ISystemStateConsumer,
                          public IAppStateConsumer {
public:
    static constexpr int kKnobGroup = 21;

    CTouchPanelParams() = default;
    ~CTouchPanelParams() override;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;

    void OnStateChange(imagingMode mode, bool flag) override;
    void OnStateChange(UserMode mode, UserModeParam flag) override;
    void OnStateChange(ESystemStateChange change, bool value) override;
    void OnStateChange(EAppStateChange change, const StateChangeInfo& info) override;

    bool SelectsPresetsTab() const { return m_selectPresetsTab; }
    bool IsFrozen() const { return m_frozen; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    using ButtonSet = std::vector<CTouchButton*>;

    void readModes(const kvzXMLNode& modes);
    void refresh();
    CString layoutName() const;
    // Whether the operator's state lets the page be on screen.
    bool visibleByState() const;
    bool blockedByReview() const;

    std::map<CString, ButtonSet> m_modeButtons;
    imagingMode m_mode = imagingMode(0);
    bool m_frozen = false;
    UserMode m_userMode = UserMode(0);
    bool m_selectPresetsTab = false;
};
