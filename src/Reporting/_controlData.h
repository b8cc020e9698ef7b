#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"

class CWnd;

// The kinds of page control.
enum EReportControlType {
    eReportEdit = 0,
    eReportStatic = 1,
    eReportCheckbox = 2,
    eReportRadio = 3,
    eReportCombo = 4,
    eReportList = 5,
    eReportChart = 6,
    eReportButton = 7,
    eReportLine = 8,
    eReportBitmap = 9,
};

// Print setting bits: visibility, then the printed font.
inline constexpr int kPrintVisible = 0x1;
inline constexpr int kPrintVisibleWithData = 0x2;
inline constexpr int kPrintLinked = 0x4;
inline constexpr int kPrintRegular = 0x10;
inline constexpr int kPrintBold = 0x20;
inline constexpr int kPrintHeading1 = 0x40;
inline constexpr int kPrintHeading2 = 0x80;

// One control of a report page: what it is, where it stands, how it prints,
// the tags that fill it, and its window (none for a line). The page owns
// both the record and the window.
struct _controlData {
    int type = eReportEdit;
    int id = 0;
    // Of a static text, in tenths of a point; 0 the control's own font.
    int fontSize = 0;
    // Of a static text: 0 left, 1 right, 2 centre.
    int align = 0;
    int printSetting = kPrintVisible;
    int editMode = 0;
    // Read-only edits; disabled check boxes, radio buttons and combo boxes.
    int readOnly = 0;
    int multiline = 0;
    // Made by the measurement sections at run time; never saved.
    int generated = 0;
    int dropList = 0;
    CRect rect;
    CString tag;
    CString tag2;
    CWnd* wnd = nullptr;
};
