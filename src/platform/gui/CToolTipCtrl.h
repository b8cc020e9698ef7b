#pragma once

#include "platform/gui/CWnd.h"

#include <string>
#include <vector>

// Tool tip styles and the delays SetDelayTime sets.
inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
// The initial delay, with the others derived from it (autopop ten times it).
inline constexpr DWORD TTDT_AUTOMATIC = 0;
inline constexpr DWORD TTDT_AUTOPOP = 2;
inline constexpr DWORD TTDT_INITIAL = 3;

// A tool tip: a small top-most window that shows a tool's text near the
// pointer once the pointer has rested over the tool's rectangle for the
// initial delay, and hides it again after the visible time, when the
// pointer leaves or a button is pressed. The tools' windows hand it their
// pointer messages through RelayEvent. While inactive it shows nothing.
// GUI thread.
class CToolTipCtrl : public CWnd {
public:
    static constexpr std::uintptr_t kShowTimer = 1;
    static constexpr std::uintptr_t kHideTimer = 2;

    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool: the rectangle (client coordinates of window; its whole client
    // area when null) where text is shown, under the tool id.
    BOOL AddTool(CWnd* window, const wchar_t* text, const RECT* rect, UINT toolId);
    void UpdateTipText(const wchar_t* text, CWnd* window, UINT toolId);
    // The text of a tool; empty for none.
    std::wstring GetToolText(CWnd* window, UINT toolId) const;
    // Hides the tip when deactivated.
    void Activate(BOOL active);
    bool IsActive() const { return m_active; }
    void SetTipBkColor(COLORREF colour);
    COLORREF GetTipBkColor() const { return m_background; }
    void SetDelayTime(DWORD which, int milliseconds);
    int GetDelayTime(DWORD which) const;
    // Lines wider than this wrap.
    void SetMaxTipWidth(int pixels) { m_maxWidth = pixels; }
    int GetMaxTipWidth() const { return m_maxWidth; }
    // Pointer messages of a tool's window; others are ignored.
    void RelayEvent(const MSG* msg);
    // The text shown now; empty while the tip is hidden.
    std::wstring GetShownText() const;

protected:
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;

private:
    struct Tool {
        HWND window = nullptr;
        UINT id = 0;
        bool wholeClient = true;
        CRect rect;
        std::wstring text;
    };
    Tool* find(HWND window, UINT toolId);
    const Tool* toolAt(HWND window, CPoint point) const;
    void hide();
    void show(const Tool& tool);

    std::vector<Tool> m_tools;
    bool m_active = true;
    COLORREF m_background = RGB(255, 255, 225);
    int m_initial = 500;
    int m_autoPop = 5000;
    int m_maxWidth = -1;
    // The tool the pointer rests on, and the one shown.
    const Tool* m_pending = nullptr;
    std::wstring m_shown;
    CPoint m_pointer;
};
