#pragma once

#include "Patient/CComboBoxEnum.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListBox.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QCompleter;
class QListWidget;
class QObject;

// A drop-down combo box (CBS_DROPDOWN) whose edit field completes what the
// user types from the box's own list: the matching entries are offered in
// a drop-down list and the rest of the first match is appended, selected;
// Up and Down open the list. The texts come from an enumerator over the
// box's list, read afresh as the user types. The box keeps the edit
// selection the user last made and gives it back when it regains the
// focus: at the clicked character when the focus came with a click.
class CACComboBox : public CComboBox {
public:
    using CComboBoxEnum = ::CComboBoxEnum;

    CACComboBox();
    ~CACComboBox() override;

    // Binds completion to the edit field; false when the box has none.
    bool InitAutoComplete();
    // The enumerator of the list's texts (one reference of the box's own);
    // null before InitAutoComplete.
    CComboBoxEnum* GetEnumerator() const { return m_enumerator; }
    // Low word start, high word end; 0 while none was saved.
    std::uint32_t GetSavedSelection() const { return m_savedSelection; }
    // Consulted only by owner-drawn sorted boxes: 1 when the two items'
    // data, read as texts, are equal, else 0.
    int CompareItem(const COMPAREITEMSTRUCT* items) const;
    // The texts the drop-down list of suggestions offers; empty while it
    // is closed.
    std::vector<std::wstring> GetOfferedTexts() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;

private:
    friend class ACComboWatch;
    void offerMatches(bool append);
    // Keys while the suggestions are open: true when they took the key.
    bool suggestionKey(int key);
    void closeSuggestions();
    void rememberSelection();
    void focusGained();

    QCompleter* m_completer = nullptr;
    // The suggestions: a list beside the field that never takes the focus.
    QListWidget* m_suggestions = nullptr;
    // Goes with the box: its window may outlive the box's object.
    QPointer<QObject> m_watch;
    CComboBoxEnum* m_enumerator = nullptr;
    std::uint32_t m_savedSelection = 0;
};
