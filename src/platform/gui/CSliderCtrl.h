#pragma once

#include "platform/gui/CWnd.h"

// The trackbar's codes in the low word of WM_HSCROLL's wParam.
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_ENDTRACK = 8;

// A horizontal slider (trackbar, Qt's QSlider): a range, a position and
// tick marks. Every move the operator makes tells the parent WM_HSCROLL
// (low word of wParam: TB_THUMBTRACK, high word: the position; lParam: the
// slider's handle), and TB_ENDTRACK when the move ends; positions set by
// the program tell nothing.
class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(int minimum, int maximum, BOOL redraw = false);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int position);
    int GetPos() const;
    // A tick mark at that position; false outside the range.
    BOOL SetTic(int position);
    // Every position with a tick mark set, in the order set.
    std::vector<int> GetTics() const;

protected:
    int OnCreate() override;

private:
    std::vector<int> m_tics;
};
