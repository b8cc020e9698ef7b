/*
 * Routes a message box either to an installed answerer or to a modal Qt dialog. The answerer is a
 * process-wide function behind a mutex, and each call takes its own copy before deciding. On the
 * dialog path the type bits are split into icon, buttons and topmost flag, and the pressed Qt
 * button is translated back into a Windows result id.
 */
#include "platform/gui/MessageBox.h"

#include "platform/gui/CWnd.h"

#include <QMessageBox>
#include <QWidget>

#include <mutex>

namespace {

std::mutex& answererMutex()
{
    static std::mutex mutex;
    return mutex;
}

platform::gui::MessageBoxAnswerer& installedAnswerer()
{
    static platform::gui::MessageBoxAnswerer answerer;
    return answerer;
}

QMessageBox::Icon iconOf(UINT type)
{
    // Button and icon bits share one value: 0x34 masks to 0x30 here, a warning, and to 0x04 in
    // askOperator, Yes and No.
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int askOperator(const platform::gui::MessageBoxRequest& request)
{
    CWnd* ownerWnd = CWnd::FromHandle(request.owner);
    QWidget* owner = ownerWnd ? ownerWnd->widget() : nullptr;
    const UINT buttons = request.type & MB_TYPEMASK;
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    if (buttons == MB_YESNO)
        shown = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == MB_YESNOCANCEL)
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(iconOf(request.type), QString::fromStdWString(request.caption),
                    QString::fromStdWString(request.text), shown, owner ? owner->window() : nullptr);
    // Modality and window flags are set before exec shows the box, since changing flags on a
    // visible widget hides it.
    box.setWindowModality(Qt::ApplicationModal);
    if (request.type & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int pressed = box.exec();
    if (buttons == MB_YESNO)
        return pressed == QMessageBox::Yes ? IDYES : IDNO;
    if (buttons == MB_YESNOCANCEL)
        return pressed == QMessageBox::Yes ? IDYES : pressed == QMessageBox::No ? IDNO : IDCANCEL;
    // Every button value other than the two tested above showed a lone OK button, so there is one
    // possible result.
    return IDOK;
}

} // namespace

namespace platform::gui {

MessageBoxAnswerer setMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard lock(answererMutex());
    // The previous answerer is handed back so that a caller can restore it later. A call already
    // running keeps using the copy it took.
    return std::exchange(installedAnswerer(), std::move(answerer));
}

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    const MessageBoxRequest request{owner, text, caption, type};
    MessageBoxAnswerer answerer;
    {
        std::lock_guard lock(answererMutex());
        // Copied under the lock but called after its release: an answerer may itself open a box or
        // replace the answerer without deadlocking.
        answerer = installedAnswerer();
    }
    return answerer ? answerer(request) : askOperator(request);
}

} // namespace platform::gui
