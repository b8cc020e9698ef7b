/*
 * DoModal passes the request to one process-wide answerer slot, along with the function that opens
 * Qt's dialog for the operator. Either way the reply is an optional colour, where an empty one
 * means cancel.
 */
#include "platform/gui/CColorDialog.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"

#include "platform/gui/DialogAnswerer.h"

#include <QColorDialog>

#include <utility>

namespace {

DialogAnswerer<CColorDialog::Request, COLORREF>& colorDialogAnswerer()
{
    static DialogAnswerer<CColorDialog::Request, COLORREF> answerer;
    return answerer;
}

std::optional<COLORREF> askOperatorForColour(const CColorDialog::Request& request)
{
    // The dialog is owned by the top-level window around the parent's widget, or by none when
    // there is no parent.
    QWidget* owner = request.parent != nullptr ? request.parent->widget() : nullptr;
    QColorDialog dialog(QColor(GetRValue(request.initial), GetGValue(request.initial), GetBValue(request.initial)),
                        owner != nullptr ? owner->window() : nullptr);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

} // namespace

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_request{initial, flags, parent}, m_color(initial)
{
}

CColorDialog::Answerer CColorDialog::SetAnswerer(Answerer answerer)
{
    return colorDialogAnswerer().set(std::move(answerer));
}

int CColorDialog::DoModal()
{
    const std::optional<COLORREF> chosen = colorDialogAnswerer().ask(m_request, askOperatorForColour);
    if (!chosen)
        return IDCANCEL;
    // Only OK changes the colour. A cancel after an earlier OK keeps that pick, while each dialog
    // still starts from the constructor's colour.
    m_color = *chosen;
    return IDOK;
}
