#pragma once

#include "platformgui/QtTestApp.h"

#include "platform/gui/GuiMessagePump.h"
#include "widgets/CXListCtrl.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <mutex>
#include <vector>

// The parent of an extended list under test: it keeps the list's
// notification messages and label-edit notices, and can refuse editing.
class ListParent : public CWnd {
public:
    struct Notice {
        UINT message;
        WPARAM item;
        LPARAM param;
    };
    std::vector<Notice> notices;
    std::vector<UINT> notifyCodes;
    std::vector<bool> endEditHadText;
    LRESULT beginEditAnswer = 0;

    int count(UINT message) const
    {
        int n = 0;
        for (const Notice& notice : notices)
            n += notice.message == message;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_XLISTCTRL_EDIT_END && message <= WM_XLISTCTRL_RADIO_CLICKED) {
            notices.push_back({message, wParam, lParam});
            return 0;
        }
        if (message == WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            notifyCodes.push_back(hdr->code);
            if (hdr->code == LVN_ENDLABELEDITW)
                endEditHadText.push_back(reinterpret_cast<const NMLVDISPINFOW*>(lParam)->item.pszText != nullptr);
            return hdr->code == LVN_BEGINLABELEDITW ? beginEditAnswer : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A shown parent with a report list of the given columns, each 100 wide.
struct ListRig {
    static constexpr UINT kListId = 42;
    GuiMessagePump pump;
    ListParent parent;
    CXListCtrl list;

    explicit ListRig(bool textEntry = false, int columns = 3) : list(textEntry)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, kListId);
        for (int c = 0; c < columns; ++c)
            list.InsertColumn(c, (L"Col" + std::to_wstring(c)).c_str(), LVCFMT_LEFT, 100);
        QApplication::setActiveWindow(parent.widget());
        runQtUntil([&] { return parent.widget()->isActiveWindow(); }, 2000);
    }
    void addRows(int rows)
    {
        for (int i = 0; i < rows; ++i)
            list.InsertItem(i, (L"row" + std::to_wstring(i)).c_str());
    }
    QImage picture()
    {
        list.Invalidate();
        list.widget()->grab();
        std::lock_guard lock(list.bufferMutex());
        return list.backBuffer().copy();
    }
    CPoint cellCentre(int item, int sub)
    {
        CRect r;
        list.GetSubItemRect(item, sub, LVIR_BOUNDS, r);
        return r.CenterPoint();
    }
    void settle(int ms = 150)
    {
        runQtUntil([] { return false; }, ms);
    }
};

inline COLORREF pictureColor(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}
