#include "widgets/CCustomTabPageDialog.h"

#include "widgets/CManageDllResourceState.h"

CCustomTabPageDialog::CCustomTabPageDialog(UINT templateId, HINSTANCE resourceModule, CWnd* parent)
    : CCustomDialog(templateId, parent), m_resourceModule(resourceModule), m_pageTemplateId(templateId)
{
}

int CCustomTabPageDialog::Create(CWnd* parent)
{
    CManageDllResourceState resources(m_resourceModule);
    const BOOL created = CDialog::Create(m_pageTemplateId, parent);
    if (created && parent)
        SetFont(parent->GetFont(), true);
    return created;
}
