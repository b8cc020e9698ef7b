#pragma once

#include "widgets/CCustomDialog.h"

// One page of a tabbed dialog: a child dialog from a template of its own
// resource module, which stores its settings when the dialog's OK saves.
class CCustomTabPageDialog : public CCustomDialog {
public:
    CCustomTabPageDialog(UINT templateId, HINSTANCE resourceModule, CWnd* parent);

    // Modeless, as a child of parent, in the parent's font.
    virtual int Create(CWnd* parent);
    virtual void Save() = 0;

protected:
    HINSTANCE m_resourceModule;
    UINT m_pageTemplateId;
};
