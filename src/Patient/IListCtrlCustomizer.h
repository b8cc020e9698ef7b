#pragma once

class CWnd;

// The column set of a list for one kind of provider. The list owns its
// customizer and deletes it when another one is set or the list goes.
class IListCtrlCustomizer {
public:
    virtual ~IListCtrlCustomizer() = default;

    // Builds the list's columns for its provider and restores the column
    // layout the user left; starts without a sort column.
    virtual void Attach(CWnd* list) = 0;
    // Saves the column layout and removes every column.
    virtual void Detach(CWnd* list) = 0;
};
