#pragma once

class CDynamicListCtrl;

// The column set of one kind of list. The list owns its customizer and
// deletes it when another one is set or the list goes.
class IListCtrlCustomizer {
public:
    virtual ~IListCtrlCustomizer() = default;

    // Builds the list's columns and maps them to the provider's data
    // columns, restores the column layout the user left and, for the lists
    // that keep one, the sort. Nothing for a null list.
    virtual void Attach(CDynamicListCtrl* list) = 0;
    // Saves the column layout (and sort) and removes every column. Nothing
    // for a null list.
    virtual void Detach(CDynamicListCtrl* list) = 0;
};
