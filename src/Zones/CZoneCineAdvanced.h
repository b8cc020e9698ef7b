#pragma once

#include "Zones/CZoneCine.h"

#include "platform/gui/GdiplusBitmap.h"

#include <memory>
#include <string>

namespace Gdiplus {
class Graphics;
class GraphicsPath;
} // namespace Gdiplus

// The cine zone with its control bar: the frame counter, the minus and plus
// buttons for continuous stepping, the playback speed, the reviewed display
// and the track with the start marker, the end marker and the current frame.
// Pointer input becomes the cine zone's own actions.
class CZoneCineAdvanced : public CZoneCine {
public:
    static constexpr int kNoButton = 6;
    static constexpr std::uintptr_t kStepTimer = 3;

    explicit CZoneCineAdvanced(const ZoneInfo& info);
    ~CZoneCineAdvanced() override;

    bool Create(const CAssignedVariableCollection* assigned) override;
    void Draw(CDC* dc) override;
    void MouseChangeVariableValue(CPoint point) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    bool GetLockPosition(CPoint& point) override;
    void LockToCine(CursorMove handle) override;
    void OnReleaseMouse() override;

    // The bar's parts, laid out from the zone's client rectangle and font.
    void Layout();
    const CRect& GetButtonRect(int index) const { return m_buttons[index]; }
    int GetMargin() const { return m_handleSize; }
    // The x of a handle on the track.
    int HandleX(CursorMove handle) const;
    // The handle a point of the bar grabs; none when a button is pressed or
    // the point is off the track.
    CursorMove HandleHitTest(CPoint point) const;
    // The label of a button as drawn now; empty for the image buttons and the track.
    std::wstring ButtonText(int index) const;
    CursorMove GetActiveHandle() const { return CursorMove(m_activeHandle); }
    CursorMove GetDraggedHandle() const { return CursorMove(m_lockMode); }
    int GetPressedButton() const { return m_pressedButton; }
    int GetScrollSpeed() const { return m_scrollSpeed; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(std::uintptr_t id) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void SetScrollSpeed(int speed);
    void StepOnce();
    // The track in screen coordinates.
    CRect ScreenTrack() const;
    void DragHandle(int x);
    int TrackLeft() const { return m_buttons[5].left + m_handleSize; }
    int TrackWidth() const { return m_buttons[5].right - m_handleSize - TrackLeft(); }
    void DrawButtons(CDC* dc, COLORREF textColor);
    void DrawHandles(CDC* dc);
    void BuildHandlePath(Gdiplus::GraphicsPath& path, CursorMove handle, float dx, float dy) const;
    void BuildButtonPath(Gdiplus::GraphicsPath& path, const CRect& rect, float dy) const;

    std::unique_ptr<Gdiplus::Bitmap> m_plusImage;
    std::unique_ptr<Gdiplus::Bitmap> m_minusImage;
    int m_activeHandle = CursorMoveCurrent;
    int m_pressedButton = kNoButton;
    int m_scrollSpeed = 0;
    int m_scrollTicks = 0;
};
