/*
 * Exchanges the linear gradient's settings between controls, members and the style's linear fill.
 * The base class decides when each direction runs; a change writes just the one field whose
 * control reported it.
 */
#include "console/ButtonEditPageLinear.h"

#include "console/ButtonEditPageTemplates.h"
#include "platform/gui/DataExchangeReal.h"
#include "widgets/tButtonStyle.h"

CButtonEditPageLinear::CButtonEditPageLinear()
    : CButtonEditPage(kTemplateId)
{
    registerButtonEditPageTemplates();
}

void CButtonEditPageLinear::DoDataExchange(CDataExchange* exchange)
{
    CButtonEditPage::DoDataExchange(exchange);
    m_edits.Bind(exchange, {kRotateId, kScaleId, kFocusId});
    DDX_Text(exchange, kRotateId, m_rotate);
    // A range check concerns the control exchanged last, so each one directly follows its own DDX
    // call.
    DDV_MinMaxInt(exchange, m_rotate, 0, 360);
    DDX_Text(exchange, kScaleId, m_scale);
    DDV_MinMaxFloat(exchange, m_scale, 0, 1);
    DDX_Text(exchange, kFocusId, m_focus);
    DDV_MinMaxFloat(exchange, m_focus, 0, 1);
    DDX_Check(exchange, kGammaId, m_gamma);
    DDX_Check(exchange, kBellId, m_bell);
    DDX_Check(exchange, kTriangleId, m_triangle);
}

bool CButtonEditPageLinear::WriteValue(UINT id, tButtonStyle& style)
{
    tLinearFill& fill = style.linear;
    switch (id) {
    case kRotateId: fill.angle = static_cast<float>(m_rotate); break;
    case kScaleId: fill.scale = m_scale; break;
    case kFocusId: fill.focus = m_focus; break;
    case kGammaId: fill.gamma = m_gamma; break;
    case kBellId: fill.shapeBell = m_bell; break;
    case kTriangleId: fill.shapeTriangle = m_triangle; break;
    // IsValueControl accepts the whole id range, so ids in its gaps, such as 8059, arrive here and
    // cause no redraw.
    default: return false;
    }
    return true;
}

void CButtonEditPageLinear::ReadStyle(const tButtonStyle& style)
{
    const tLinearFill& fill = style.linear;
    // The fraction is cut for display, 45.9 showing as 45. The style keeps 45.9 until the rotate
    // control itself is changed.
    m_rotate = static_cast<int>(fill.angle);
    m_scale = fill.scale;
    m_focus = fill.focus;
    m_gamma = fill.gamma;
    m_bell = fill.shapeBell;
    m_triangle = fill.shapeTriangle;
}
