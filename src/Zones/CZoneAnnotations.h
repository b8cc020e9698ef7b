#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/gui/CFont.h"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CDC;

// What the operator writes and places on the image by hand: free text on a
// grid of cells of the size of "W" in the zone font, with word suggestions
// from the preset's annotations; arrows and region-of-interest boxes (in the
// opto-acoustic split layouts repeated in every sub-image); the TRUS
// template grid; and the stage label and capture-protocol timer near the
// bottom-right corner. The content lives only in this object; the profile
// ("Settings\Annotations") keeps the settings and positions.
class CZoneAnnotations : public CZoneOnDisplay {
public:
    // One undo step: the cells from start to end (exclusive) of a row.
    struct WordRecord {
        int start = 0;
        int row = 0;
        int end = 0;
        int reserved = 0;
        bool operator==(const WordRecord&) const = default;
    };
    struct Arrow {
        CPoint tip;
        CPoint tail;
        bool operator==(const Arrow& other) const { return tip == other.tip && tail == other.tail; }
    };
    enum CaptureInfoType : int { eCaptureHorizontal = 0, eCaptureVertical = 1 };
    enum roiBoxRegion : int { eRegionNone = 12 };
    static constexpr int kMaxArrows = 10;
    static constexpr int kMaxBoxes = 20;
    static constexpr int kSlots = 6;
    static constexpr int kHistory = 15;

    explicit CZoneAnnotations(const ZoneInfo& info);
    ~CZoneAnnotations() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    bool HasPropertiesDlg() override { return true; }
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool LockMouse(CPoint* where) override;
    bool GetLockPosition(CPoint& point) override;

    void SetLock(int method) override;
    void OnReleaseMouse() override;
    void GetAutoPoints(std::vector<POINT>& points) override;

    void OnChangePreset(const PresetUtility::PresetAssignment& assignment) override;

    // Inserts the word at the cursor; false when the index is outside the word list.
    bool InsertWord(int index);
    bool InsertWord(const std::wstring& word);
    // The console and touch panel pass a word to "Annotate Insert By String"
    // as a number: the token handed out here for it, good for one insertion.
    long HandOverWord(const std::wstring& word);
    // False, nothing inserted, for a token not handed out (or used already).
    bool InsertHandedOverWord(long token);

    // The vector at right angles to (to - from), n long.
    static CPoint CreateOrthVector(CPoint from, CPoint to, int n);
    roiBoxRegion CheckRoiBoxPointRegion(CPoint point) const;
    bool CheckRoiBoxStartEnd(CPoint start, CPoint end) const;
    static const wchar_t* GetCapturePlaceParamName(int type);

    // The state, for the screens and tests that show it.
    const std::vector<std::wstring>& GetRows() const { return m_rows; }
    bool RowHasText(int row) const { return row >= 0 && row < static_cast<int>(m_rowFlags.size()) && m_rowFlags[row]; }
    const std::vector<WordRecord>& GetWordRecords() const { return m_records; }
    const std::vector<std::wstring>& GetWordList() const { return m_words; }
    CPoint GetCursor() const { return m_cursor; }
    CPoint GetHome() const { return m_home; }
    CSize GetCellSize() const { return m_cell; }
    bool IsSuggesting() const { return m_matchIndex != -1; }
    const std::wstring& GetSuggestion() const { return m_suggestion; }
    CPoint GetSuggestionCell() const { return m_suggestionCell; }
    bool IsTextMode() const { return m_textMode; }
    bool IsArrowMode() const { return m_arrowMode; }
    bool IsBoxMode() const { return m_boxMode; }
    const Arrow& GetCurrentArrow() const { return m_arrow; }
    const std::vector<Arrow>& GetArrows() const { return m_arrows; }
    const std::vector<CRect>& GetRoiBoxes() const { return m_boxes; }
    bool IsBoxStartSet() const { return m_boxStartSet; }
    bool IsTrusOn() const { return m_trusOn; }
    int GetTrusX() const { return m_trusX; }
    int GetTrusY() const { return m_trusY; }
    int GetCaptureFromRight() const { return m_captureFromRight; }
    int GetCaptureFromBottom() const { return m_captureFromBottom; }
    int GetCaptureInfoType() const { return m_captureType; }
    // The timer's text as last drawn; empty while no protocol runs.
    const std::wstring& GetTimerText() const { return m_timerText; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;

private:
    // Zone life cycle and modes.
    void ReadModes();
    bool AnyMode() const { return m_textMode || m_arrowMode || m_boxMode; }
    void TextMode();
    void SnapMouseToCursor();
    void ClipToZone();
    CPoint CursorCellOnScreen() const;
    void LoadAnnotations(const PresetUtility::PresetAssignment& assignment);
    void DrawCommon(CDC* dc, bool mask);

    // The text grid.
    void ResizeGrid();
    void Validate(CPoint& cell);
    void RecomputeRowFlag(int row);
    void PushRecord(int start, int row, int length);
    void DropSuggestion() { m_matchIndex = -1; }
    std::wstring PrefixLeftOfCursor() const;
    int BlockStartColumn() const;
    bool SearchWord(const std::wstring& prefix, bool next);
    void TypeCharacter(wchar_t character);
    void AcceptSuggestionOrNewLine();
    void Backspace();
    void InsertWordFinalize();
    void DeleteLastWord();
    void Clear();
    void SetHome();
    void GoHome();
    void MoveCursor(int columns, int rows);
    void DrawGrid(CDC* dc, bool mask);
    void DrawCell(CDC* dc, wchar_t character, int column, int row);

    // Arrows and boxes.
    void ArrowMode();
    void SetCurrentArrow(CPoint point, bool release);
    void ReleaseArrow(CPoint point);
    bool IsArrowFinished() const { return !m_userLength || m_tipPhase; }
    void AddArrow();
    bool DeleteArrows(bool all);
    void ReadArrowSettings();
    void DrawArrows(CDC* dc, bool mask);
    void DrawArrow(CDC* dc, CPoint tip, CPoint tail);
    void RoiMode();
    void SetCurrentBoxStart(CPoint point, bool release);
    void SetCurrentBoxEnd(CPoint point, bool release);
    void ReplicateToSlots(CPoint point, std::array<CPoint, kSlots>& targets) const;
    int LayoutColumns() const;
    int LayoutRows() const;
    void AddRoiBox();
    bool DeleteRoiBox(bool all);
    void DrawRoiBoxes(CDC* dc);
    void DrawCurrentRoiBox(CDC* dc);

    // The TRUS grid.
    void SignalTrusStates();
    void MoveTrus(int action);
    void SaveTrus();
    void DrawTRUS(CDC* dc);

    // The capture information.
    void SetCaptureRects();
    void SignalCapturePlacement();
    void PlaceCapture(bool increase);
    void DrawTimer(CDC* dc);
    void DrawStageLabel(CDC* dc);

    // Modes and state of the zone.
    bool m_textMode = false;
    bool m_arrowMode = false;
    bool m_boxMode = false;
    int m_flip = -1;
    // The font of the text grid and the capture information, from the profile.
    CFont m_textFont;
    COLORREF m_textColour = 0;
    std::deque<CPoint> m_history;

    // The text grid.
    CSize m_cell;
    std::vector<std::wstring> m_rows;
    std::vector<bool> m_rowFlags;
    std::vector<WordRecord> m_records;
    CPoint m_cursor;
    CPoint m_home;
    std::vector<std::wstring> m_words;
    int m_matchIndex = -1;
    int m_prefixLength = 0;
    std::wstring m_suggestion;
    CPoint m_suggestionCell;
    std::wstring m_pendingWord;
    std::map<long, std::wstring> m_handedOver;
    long m_nextToken = 1;

    // Arrows and boxes.
    int m_userLengthMicrons = 0;
    bool m_userLength = false;
    bool m_fixedArrow = false;
    bool m_tipPhase = true;
    Arrow m_arrow;
    std::vector<Arrow> m_arrows;
    std::array<CPoint, kSlots> m_boxStarts{};
    std::array<CPoint, kSlots> m_boxEnds{};
    std::array<CRect, kSlots> m_boxCompleted{};
    CPoint m_rawStart;
    CPoint m_rawEnd;
    bool m_boxStartSet = false;
    bool m_boxComplete = false;
    std::vector<CRect> m_boxes;

    // The TRUS grid.
    bool m_trusOn = false;
    bool m_trusLock = false;
    int m_trusX = 0;
    int m_trusY = 0;

    // The capture information.
    int m_captureFromRight = 0;
    int m_captureFromBottom = 0;
    int m_captureType = eCaptureHorizontal;
    CRect m_timerRect;
    CRect m_labelRect;
    std::wstring m_timerText;
};
