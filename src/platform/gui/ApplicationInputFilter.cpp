#include "platform/gui/ApplicationInputFilter.h"

#include "platform/gui/InputMessages.h"
#include "platform/gui/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// What tells one input event from the copies Qt hands to the parents of the
// widget that ignored it.
struct EventMark {
    QEvent::Type type = QEvent::None;
    int code = 0;
    unsigned long timestamp = 0;
    QPoint global;
    bool operator==(const EventMark&) const = default;
};

bool isAncestor(const QWidget* ancestor, const QWidget* widget)
{
    for (const QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (up == ancestor)
            return true;
    return false;
}

} // namespace

class ApplicationInputFilter::Filter : public QObject {
public:
    explicit Filter(Callback callback) : m_callback(std::move(callback)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // Windows first get what their widgets then get again.
        if (!receiver->isWidgetType())
            return false;
        UINT message = 0;
        WPARAM key = 0;
        EventMark mark;
        mark.type = event->type();
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
            message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            key = platform::gui::virtualKeyOf(keyEvent.key());
            mark.code = keyEvent.key();
            mark.timestamp = keyEvent.timestamp();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            if (mouse.button() == Qt::LeftButton)
                message = WM_LBUTTONDOWN;
            else if (mouse.button() == Qt::RightButton)
                message = WM_RBUTTONDOWN;
            mark.code = mouse.button();
            mark.timestamp = mouse.timestamp();
            mark.global = mouse.globalPos();
            break;
        }
        default:
            return false;
        }
        auto* widget = static_cast<QWidget*>(receiver);
        if (mark == m_last && isAncestor(widget, m_lastReceiver))
            return false;
        m_last = mark;
        m_lastReceiver = widget;
        if (message && m_callback)
            m_callback(message, key);
        return false;
    }

private:
    Callback m_callback;
    EventMark m_last;
    QPointer<QWidget> m_lastReceiver;
};

ApplicationInputFilter::ApplicationInputFilter(Callback callback)
    : m_filter(std::make_unique<Filter>(std::move(callback)))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(m_filter.get());
}

ApplicationInputFilter::~ApplicationInputFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(m_filter.get());
}
