/*
 * Carries the fill flag between its check box and the style's solid fill, on the base class's
 * schedule.
 */
#include "console/ButtonEditPageSolid.h"

#include "console/ButtonEditPageTemplates.h"
#include "widgets/tButtonStyle.h"

CButtonEditPageSolid::CButtonEditPageSolid()
    : CButtonEditPage(kTemplateId)
{
    registerButtonEditPageTemplates();
}

void CButtonEditPageSolid::DoDataExchange(CDataExchange* exchange)
{
    CButtonEditPage::DoDataExchange(exchange);
    DDX_Check(exchange, kFillId, m_fill);
}

bool CButtonEditPageSolid::WriteValue(UINT, tButtonStyle& style)
{
    // No id test is needed, as IsValueControl lets only the fill check box through.
    style.solid.fill = m_fill;
    return true;
}

void CButtonEditPageSolid::ReadStyle(const tButtonStyle& style)
{
    m_fill = style.solid.fill;
}
