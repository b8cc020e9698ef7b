#pragma once

#include "platform/CString.h"
#include "platform/gui/CEdit.h"

#include <vector>

class QObject;

// One position of a mask: a literal, or an input position with the
// characters it accepts and its current character (0 when empty).
struct CmEditChar {
    CString allowed;
    wchar_t character = 0;
    bool input = false;
};

// A one-line edit that takes input only in the positions of its mask, each
// with its own set of characters, while the mask's literals stay in place.
// A mask is literal characters and sets: "[0-9][0-9]w[0-6]d" is two digit
// positions, the literal w, a position for 0 to 6 and the literal d. In a
// set, "a-z" is a range and "\]" a "]"; outside one, "\[" is a literal "[".
// A run of input positions is a group. The control does all typing,
// deleting and caret movement itself; the edit never sees a typed key.
class CmEdit : public CEdit {
public:
    CmEdit();
    ~CmEdit() override;

    static std::vector<CmEditChar> ParseMask(const CString& mask);

    void SetMask(CString mask);
    void SetPromptChar(wchar_t c);
    // Non-zero: every filled input position shows this character.
    void SetDisplayChar(wchar_t c);
    void SetToLower(bool lower) { m_toLower = lower; }
    void SetToUpper(bool upper) { m_toUpper = upper; }
    // GetText gives every position, with the prompt in empty ones.
    void SetTextWithPrompts(bool withPrompts) { m_textWithPrompts = withPrompts; }
    // Clears the input positions and types the text from the first one; an
    // empty text changes nothing.
    void SetText(CString text);
    // A start outside the positions counts as 0, a negative or too long
    // count as the rest.
    CString GetText(int start = 0, int count = -1) const;
    // Empties every input position.
    void ClearText();
    // Types text into the selection (from the caret on when nothing is
    // selected): each input position takes the next character it accepts.
    void InsertText(const wchar_t* text);
    // Selects the group at or after the position.
    void SelectGroup(int position);
    void Refresh();
    int GetPositionCount() const { return static_cast<int>(m_positions.size()); }

protected:
    int OnCreate() override;
    void PreSubclassWindow() override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnSetFocus(CWnd* oldWindow) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CmEditMouseWatch;
    void takeOver();
    bool isInput(int position) const;
    // The nearest input position at or after, or at or before, the
    // position; -1 when there is none.
    int inputAtOrAfter(int position) const;
    int inputAtOrBefore(int position) const;
    // One past the end of the run of input positions at position.
    int runEnd(int position) const;
    void setSelection(int start, int end);
    void selection(int& start, int& end) const;
    void clearInputs(int start, int end);
    // The whole run of input positions around an input position.
    void selectRunOf(int input);
    void selectPreviousGroup();
    void selectNextGroup();
    void selectLastGroup();
    void enterPressed();
    void mouseReleased();
    void doubleClicked(int position);

    std::vector<CmEditChar> m_positions;
    wchar_t m_promptChar = L'_';
    wchar_t m_displayChar = 0;
    bool m_toLower = false;
    bool m_toUpper = false;
    bool m_textWithPrompts = false;
    bool m_shiftDown = false;
    bool m_controlDown = false;
    QObject* m_watch = nullptr;
};
