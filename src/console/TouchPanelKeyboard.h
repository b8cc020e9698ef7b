#pragma once

#include "console/TouchKeyboardKeys.h"
#include "console/TouchPanel.h"
#include "platform/gui/GdiplusPath.h"

#include <array>
#include <string>
#include <vector>

class CFont;
class tButtonStyle;

// A full PC keyboard on the touch screen. A touch on a key types it for the
// window with the keyboard focus, as if from a US hardware keyboard; Shift,
// Ctrl and Alt latch until the next character key. The page never takes
// the focus itself.
class CTouchPanelKeyboard : public CTouchPanel {
public:
    // Modifier flags, read at each paint.
    static constexpr int kCapsFlag = 1;
    static constexpr int kShiftFlag = 2;
    static constexpr int kCtrlFlag = 4;
    static constexpr int kAltFlag = 8;

    CTouchPanelKeyboard();
    ~CTouchPanelKeyboard() override;

    int CreatePanel(const PanelInfo& info, CWnd* parent) override;
    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void Draw(CDC* dc) override;

    const std::vector<TouchKeyboardKey>& GetKeys() const { return m_keys; }
    int GetKeyUnit() const { return m_keyUnit; }
    int GetRowHeight() const { return m_rowHeight; }
    const CRect& GetFunctionKeyArea() const { return m_functionKeyArea; }
    const std::wstring& GetPicture() const { return m_picture; }
    const TouchKeyboardKey* GetPressedKey() const { return m_pressed; }
    // The labels the key shows now: one, or the shifted character and the
    // normal one; none for a key that is not drawn.
    std::vector<std::wstring> GetLabels(const TouchKeyboardKey& key) const;
    // The latched modifiers and Caps Lock, as the flags above.
    static int GetModifiers();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool wide() const { return m_rows == 4; }
    void layOut();
    void buildArrows();
    void press(const CPoint& point);
    void release();
    void sendKey(const TouchKeyboardKey& key) const;
    void releaseLatched() const;
    bool functionKeysShown() const;
    static bool inEditor();
    void drawKey(CDC& dc, const TouchKeyboardKey& key, int modifiers) const;
    void drawArrow(CDC& dc, const TouchKeyboardKey& key, COLORREF colour) const;

    const tButtonStyle* m_style = nullptr;
    CFont* m_font = nullptr;
    std::vector<TouchKeyboardKey> m_keys;
    int m_rows = 0;
    int m_keyUnit = 0;
    int m_rowHeight = 0;
    // Left, up, down and right arrow outlines, centred on the origin.
    std::array<std::vector<Gdiplus::PointF>, 4> m_arrows;
    const TouchKeyboardKey* m_pressed = nullptr;
    std::wstring m_picture;
    CRect m_functionKeyArea;
};
