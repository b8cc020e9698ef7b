#pragma once

#include "console/ButtonEditPage.h"
#include "widgets/CXListCtrl.h"
#include "widgets/RibbonItem.h"

#include <map>
#include <vector>

// The fill page of multi-stop faces: the angle in whole degrees and a list
// of the stops, one row each: the position (edited in place) and the
// colours of the four states, which a click hands to the editor's channel
// controls. A right click inserts a copy of a stop or deletes it.
class CButtonEditPageRibbon : public CButtonEditPage {
public:
    void ReadStyle(const tButtonStyle& style) override;
    static constexpr UINT kTemplateId = 6005;
    static constexpr UINT kRotateId = 8081;
    static constexpr UINT kListId = 8079;
    static constexpr UINT kHintId = 8080;
    static constexpr UINT kInsertCommand = 100;
    static constexpr UINT kDeleteCommand = 101;
    static constexpr COLORREF kCellTextColor = 0x0A0A0A;

    CButtonEditPageRibbon();

    // The list, while the page has its window.
    CXListCtrl* GetList() { return m_list.GetSafeHwnd() ? &m_list : nullptr; }
    // The list rebuilt from the working style's stops.
    void InitRibbonColorList();

    int m_rotate = 90;

    static const std::vector<int> m_colorCols;
    static std::map<int, int> m_columeStateMap;
    static bool staticInit();

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsValueControl(UINT id) const override { return id == kRotateId; }
    bool WriteValue(UINT id, tButtonStyle& style) override;

    LRESULT OnClickListIntercolor(const NMLISTVIEW& notice);
    LRESULT OnRclickListIntercolor(const NMLISTVIEW& notice);
    LRESULT OnEndEditListItem(int row);

private:
    void InsertRow(int row, const RibbonItem& stop);

    CXListCtrl m_list;
    static bool m_staticInitDone;
};
