#include "platform/gui/CColorDialog.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"

#include <QColorDialog>

#include <mutex>
#include <utility>

namespace {

std::mutex g_colorDialogMutex;
CColorDialog::Answerer g_colorDialogAnswerer;

std::optional<COLORREF> askOperatorForColour(const CColorDialog::Request& request)
{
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
    std::lock_guard<std::mutex> lock(g_colorDialogMutex);
    return std::exchange(g_colorDialogAnswerer, std::move(answerer));
}

int CColorDialog::DoModal()
{
    Answerer answerer;
    {
        std::lock_guard<std::mutex> lock(g_colorDialogMutex);
        answerer = g_colorDialogAnswerer;
    }
    const std::optional<COLORREF> chosen = answerer ? answerer(m_request) : askOperatorForColour(m_request);
    if (!chosen)
        return IDCANCEL;
    m_color = *chosen;
    return IDOK;
}
