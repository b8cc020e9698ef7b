/*
 * Pushes a wait cursor onto Qt's override stack and pops it again, keeping in m_shown whether
 * there is one to pop.
 */
#include "platform/gui/CWaitCursor.h"

#include <QApplication>
#include <QCursor>

CWaitCursor::CWaitCursor()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

CWaitCursor::~CWaitCursor()
{
    // Without this test, an override that other code pushed would be popped.
    if (m_shown)
        QApplication::restoreOverrideCursor();
}

bool CWaitCursor::IsShown()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}
