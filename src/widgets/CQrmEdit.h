#pragma once

#include "platform/CString.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CEdit.h"

#include <optional>

// A one-line edit whose text is kept valid by rules outside it: it repairs
// the text to GetValidText whenever it is set, pasted or redrawn, and a
// behaviour judges each typed character, key and paste. It carries a text
// colour and a background colour of its own, answered through the colour
// question its parent hands back to it.
class CQrmEdit : public CEdit {
public:
    // The rules of one kind of text, working on the edit through its
    // messages. Copying a behaviour copies the edit it is bound to.
    class Behavior {
    public:
        explicit Behavior(CQrmEdit* edit) : m_edit(edit) {}

        virtual CString _GetValidText() const = 0;
        virtual void _OnChar(UINT character, UINT repeatCount, UINT flags) = 0;
        virtual void _OnKeyDown(UINT key, UINT repeatCount, UINT flags);
        virtual LRESULT _OnPaste(WPARAM wParam, LPARAM lParam);
        virtual LRESULT _Default();

    protected:
        // Not deleted through a behaviour pointer: a behaviour lives in (or
        // beside) its edit.
        ~Behavior() = default;
        Behavior(const Behavior&) = default;
        Behavior& operator=(const Behavior&) = default;

        CQrmEdit* m_edit;
    };
    class DateBehavior;

    CQrmEdit();
    ~CQrmEdit() override;

    CString GetText() const;
    void SetText(const CString& text);

    // 0 for the text colour means the drawing context's own colour.
    COLORREF GetTextColor() const;
    void SetTextColor(COLORREF color);
    // Reading the colour of a fresh edit makes the brush that from then on
    // paints its background.
    COLORREF GetBackgroundColor() const;
    void SetBackgroundColor(COLORREF color);

    // The edit's own processing of the message now being handled.
    LRESULT DefaultProcessing();
    // The edit's own paste (WM_PASTE): the text is repaired to its valid
    // form and the selection from before the paste comes back.
    virtual LRESULT OnPaste(WPARAM wParam, LPARAM lParam);

protected:
    virtual void Redraw();
    virtual CString GetValidText() const;
    virtual bool ShouldEnter(wchar_t character) const;
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    virtual LRESULT OnCut(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnClear(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void PreSubclassWindow() override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;

    // The selection's start and end (EM_GETSEL), and setting it with the
    // caret scrolled into view.
    void GetSelection(int& start, int& end);
    void SetSelection(int start, int end);

private:
    friend class Behavior;
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };

    mutable std::optional<CBrush> m_backgroundBrush;
    mutable COLORREF m_textColor = 0;
    mutable bool m_textColorSet = false;
    CurrentMessage m_current;
};
