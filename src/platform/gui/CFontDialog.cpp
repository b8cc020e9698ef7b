/*
 * Lets a font be chosen either in Qt's font dialog or by an answerer that takes the operator's
 * place. The constructor turns the caller's font into a request, DoModal passes that request on,
 * and a choice that comes back replaces the values the getters read. The answerer is held in one
 * object shared by all font dialogs, so setting it affects each later DoModal.
 */
#include "platform/gui/CFontDialog.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"

#include "platform/gui/DialogAnswerer.h"

#include <QFontDialog>
#include <QFontInfo>

#include <cmath>
#include <utility>

namespace {

DialogAnswerer<CFontDialog::Request, CFontDialog::Choice>& fontDialogAnswerer()
{
    // Built on the first call, so it is ready even if an answerer is set while other static
    // objects are still being made.
    static DialogAnswerer<CFontDialog::Request, CFontDialog::Choice> answerer;
    return answerer;
}

// Qt's dialog knows sizes in points; the request's height is in pixels at 96 dots per inch.
QFont fontOfRequest(const CFontDialog::Request& request)
{
    QFont font(QString::fromWCharArray(request.font.lfFaceName));
    // A height of -16 or 16 becomes 16 * 72 / 96 = 12 points, as the sign is dropped. Zero keeps
    // Qt's default size, since a point size must be above zero.
    if (request.font.lfHeight != 0)
        font.setPointSizeF(std::abs(request.font.lfHeight) * 72.0 / 96.0);
    font.setBold(request.font.lfWeight >= FW_BOLD);
    font.setItalic(request.font.lfItalic != 0);
    return font;
}

std::optional<CFontDialog::Choice> askOperatorForFont(const CFontDialog::Request& request)
{
    QWidget* owner = request.parent != nullptr ? request.parent->widget() : nullptr;
    QFontDialog dialog(fontOfRequest(request), owner != nullptr ? owner->window() : nullptr);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    CFontDialog::Choice choice;
    choice.face = chosen.family().toStdWString();
    // The size chosen, not the nearest one the face has; a font chosen in
    // pixels has only the latter.
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : QFontInfo(chosen).pointSizeF();
    // 10.5 points is stored as 105; rounding keeps a product just under a whole number from losing
    // a tenth.
    choice.size = static_cast<int>(std::lround(points * 10.0));
    choice.weight = chosen.bold() ? FW_BOLD : FW_NORMAL;
    choice.italic = chosen.italic();
    // Qt's dialog has no colour; the one shown first stays.
    choice.colour = request.colour;
    return choice;
}

} // namespace

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD flags, CWnd* parent)
{
    if (initial)
        m_request.font = *initial;
    m_request.flags = flags;
    m_request.parent = parent;
    m_choice.face = m_request.font.lfFaceName;
    m_choice.weight = m_request.font.lfWeight != 0 ? m_request.font.lfWeight : FW_NORMAL;
    m_choice.italic = m_request.font.lfItalic != 0;
}

CFontDialog::Answerer CFontDialog::SetAnswerer(Answerer answerer)
{
    return fontDialogAnswerer().set(std::move(answerer));
}

int CFontDialog::DoModal()
{
    const std::optional<Choice> chosen = fontDialogAnswerer().ask(m_request, askOperatorForFont);
    if (!chosen)
        return IDCANCEL;
    m_choice = *chosen;
    return IDOK;
}
