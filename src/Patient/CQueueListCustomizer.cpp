#include "Patient/CQueueListCustomizer.h"

#include "Patient/CDynamicListCtrl.h"

CQueueListCustomizer::CQueueListCustomizer(const ListColumnSpec* columns, std::size_t count,
                                           const wchar_t* layoutValue)
    : m_columns(columns), m_count(count), m_layoutValue(layoutValue)
{
}

void CQueueListCustomizer::Attach(CDynamicListCtrl* list)
{
    if (!list)
        return;
    list->ModifyStyle(LVS_NOSORTHEADER, 0);
    if (CHeaderCtrl* header = list->GetHeaderCtrl())
        header->ModifyStyle(HDS_BUTTONS, 0);
    list->DeleteAllColumns();
    InsertListColumns(*list, m_columns, m_count);
    RestoreListLayout(*list, m_layoutValue);
    // No column shows an arrow, and the queue is not asked to sort.
    list->Sort(-1, 1, false);
}

void CQueueListCustomizer::Detach(CDynamicListCtrl* list)
{
    if (!list)
        return;
    SaveListLayout(*list, m_layoutValue);
    list->DeleteAllColumns();
}
