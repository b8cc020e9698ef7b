#pragma once

#include "Zones/CZone.h"

#include "platform/gui/CFont.h"
#include "variables/CVariableCollection.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CHyperlink;

// The research parameter panel: fills its container with the imaging and
// map variables of the current mode, grouped by category, each as its name
// and value. The wheel steps the parameter under the pointer by the step
// count shown in the title, a click shows its description; the boxes below
// the list page through the group, switch groups and open a research link
// that changes every 5 seconds.
class CZoneMultiParam : public CZone {
public:
    explicit CZoneMultiParam(const ZoneInfo& info);
    ~CZoneMultiParam() override;

    void Draw(CDC* dc) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void WheelChangeVariableValue(int delta) override;
    void MouseMove(CPoint point) override;
    void ResetRPMenu(UINT command, int first, int second) override;

    // Parameters of the current group; 0 and null outside it.
    int GetGroupCount() const;
    CVariableBase* GetGroupParameter(int index) const;

    // The whole list of variables again, from the list files.
    void LoadParameterGroups();
    // Fills the parent's client area and places the boxes from its height.
    void Layout();

    // Step the variable count times without wrapping, into changed; a step
    // that stays put ends the stepping. Null variables are ignored.
    static void StepIntVariable(CVariable<int>* variable, VariableChangeSet& changed, bool up, int count);
    static void StepStringVariable(CVariable<std::wstring>* variable, VariableChangeSet& changed, bool up, int count);
    static void StepBoolVariable(CVariable<bool>* variable, VariableChangeSet& changed, bool up, int count);

    const std::string& GetGroupKey() const { return m_groupKey; }
    const std::map<std::string, std::vector<CVariableBase*>>& GetGroups() const { return m_groups; }
    int GetPageStart() const { return m_pageStart; }
    int GetRowsPerPage() const { return m_rowsPerPage; }
    int GetStepCount() const { return m_stepCount; }
    int GetHoveredRow() const { return m_hoveredRow; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetLinkIndex() const { return m_linkIndex; }
    const std::wstring& GetDescription() const { return m_description; }
    const CRect& GetMoreRect() const { return m_moreRect; }
    const CRect& GetDescriptionRect() const { return m_descriptionRect; }
    const CRect& GetGroupRect() const { return m_groupRect; }
    const CRect& GetLinkRect() const { return m_linkRect; }
    // The line of a parameter as the list shows it.
    static std::wstring FormatLine(const CVariableBase& parameter, const std::wstring& value);

    static constexpr std::uintptr_t kLinkTimer = 1;
    static constexpr int kMaxStepCount = 512;
    static constexpr COLORREF kHighlight = 0xEEB300;
    static constexpr COLORREF kHoverBox = 0xFF6464;
    static constexpr COLORREF kMoreFill = 0xA9A9A9;
    static constexpr COLORREF kTitleGrey = 0x969696;

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    void OnTimer(std::uintptr_t id) override;

private:
    void NextGroup(bool forward);
    void PageForward();
    void PageBack();
    void RepaintNow();
    void DrawList(CDC* dc);
    void DrawBox(CDC* dc, const CRect& box, CFont& font, const std::wstring& text, COLORREF colour, UINT format);

    std::unique_ptr<CHyperlink> m_hyperlink;
    CFont m_listFont;
    CFont m_moreFont;
    CFont m_descriptionFont;
    CFont m_groupFont;
    CFont m_linkFont;
    CRect m_listRect;
    CRect m_moreRect;
    CRect m_descriptionRect;
    CRect m_groupRect;
    CRect m_linkRect;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_hoveredRow = -1;
    int m_stepCount = 1;
    int m_columnWidth = 0;
    int m_lineHeight = 0;
    std::wstring m_description;
    std::array<std::wstring, 3> m_linkTitles;
    std::array<std::wstring, 3> m_linkAddresses;
    int m_linkIndex = 0;
    std::string m_groupKey;
    CVariableCollection m_parameters;
    std::map<std::string, std::vector<CVariableBase*>> m_groups;
    int m_pageStart = 0;
    int m_rowsPerPage = 0;
};
