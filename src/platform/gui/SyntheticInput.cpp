#include "platform/gui/SyntheticInput.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWheelEvent>
#include <QWidget>

namespace {

// Runs f on the GUI thread, at once when already there.
template <typename F>
void onGuiThread(F f)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, f, Qt::AutoConnection);
}

} // namespace

void SendWheelNotch(int delta)
{
    onGuiThread([delta] {
        const QPoint global = QCursor::pos();
        QWidget* target = QApplication::widgetAt(global);
        if (!target)
            return;
        const QPointF local = target->mapFromGlobal(global);
        QWheelEvent event(local, QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    });
}

void SendDeleteKey()
{
    onGuiThread([] {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    });
}

void SendCtrlShiftChord(char letter)
{
    const int key = Qt::Key_A + (letter - 'A');
    onGuiThread([key] {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        struct Step {
            QEvent::Type type;
            int key;
            Qt::KeyboardModifiers held;
        };
        const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
        const Step steps[] = {
            {QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier},
            {QEvent::KeyPress, Qt::Key_Control, both},
            {QEvent::KeyPress, key, both},
            {QEvent::KeyRelease, key, both},
            {QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier},
            {QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier},
        };
        for (const Step& step : steps) {
            QKeyEvent event(step.type, step.key, step.held);
            QApplication::sendEvent(target, &event);
        }
    });
}
