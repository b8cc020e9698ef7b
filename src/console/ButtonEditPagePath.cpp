/*
 * Exchanges the path gradient's settings between controls, members and the style's path fill. The
 * base class reads the style when the page opens and calls WriteValue for a single control after
 * each change, so the other fields of the fill stay as they are.
 */
#include "console/ButtonEditPagePath.h"

#include "console/ButtonEditPageTemplates.h"
#include "platform/gui/DataExchangeReal.h"
#include "widgets/tButtonStyle.h"

CButtonEditPagePath::CButtonEditPagePath()
    : CButtonEditPage(kTemplateId)
{
    registerButtonEditPageTemplates();
}

void CButtonEditPagePath::DoDataExchange(CDataExchange* exchange)
{
    CButtonEditPage::DoDataExchange(exchange);
    m_edits.Bind(exchange, {kRotateId, kScaleId, kFocusId, kFocusXId, kFocusYId});
    DDX_Text(exchange, kRotateId, m_rotate);
    DDV_MinMaxInt(exchange, m_rotate, 0, 360);
    // The pairs hold pointers to the members, so the exchange works on the page's own values in
    // both directions. Each check must follow its field's exchange within the same pass.
    for (auto [id, value] : {std::pair{kScaleId, &m_scale}, std::pair{kFocusId, &m_focus},
                             std::pair{kFocusXId, &m_focusX}, std::pair{kFocusYId, &m_focusY}}) {
        DDX_Text(exchange, static_cast<int>(id), *value);
        DDV_MinMaxFloat(exchange, *value, 0, 1);
    }
    DDX_Check(exchange, kBellId, m_bell);
    DDX_Check(exchange, kTriangleId, m_triangle);
}

bool CButtonEditPagePath::WriteValue(UINT id, tButtonStyle& style)
{
    tPathFill& fill = style.path;
    switch (id) {
    case kRotateId: fill.angle = static_cast<float>(m_rotate); break;
    case kScaleId: fill.scale = m_scale; break;
    case kFocusId: fill.focus = m_focus; break;
    case kFocusXId: fill.focusx = m_focusX; break;
    case kFocusYId: fill.focusy = m_focusY; break;
    case kBellId: fill.shapeBell = m_bell; break;
    case kTriangleId: fill.shapeTriangle = m_triangle; break;
    // Ids between the value controls, such as 8069, pass the range test of IsValueControl and end
    // here without touching the style.
    default: return false;
    }
    return true;
}

void CButtonEditPagePath::ReadStyle(const tButtonStyle& style)
{
    const tPathFill& fill = style.path;
    // An angle of 30.7 is shown as 30; the style loses the fraction only when the rotate control
    // is changed.
    m_rotate = static_cast<int>(fill.angle);
    m_scale = fill.scale;
    m_focus = fill.focus;
    m_focusX = fill.focusx;
    m_focusY = fill.focusy;
    m_bell = fill.shapeBell;
    m_triangle = fill.shapeTriangle;
}
