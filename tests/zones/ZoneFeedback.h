#pragma once

#include "Zones/CZone.h"
#include "actions/IActionStateConsumer.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/ScratchFolder.h"
#include "platform/Window.h"
#include "sysutil/KvzProbe.h"
#include "platformgui/QtTestApp.h"
#include "variables/CVariableCollection.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zones_test {

// The host's window for change sets: keeps what arrives, in order.
class ChangeSetWindow {
public:
    static constexpr UINT kChangeSetMessage = WM_APP + 77;
    static constexpr UINT kSentinelMessage = WM_APP + 78;

    ChangeSetWindow()
    {
        m_window = platform::createWindow(
            [this](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
                if (message == kChangeSetMessage) {
                    std::unique_ptr<VariableChangeSet> set(reinterpret_cast<VariableChangeSet*>(lParam));
                    sets.push_back(*set);
                } else if (message == kSentinelMessage) {
                    sentinels++;
                }
                return 0;
            },
            [](const MSG& msg) {
                if (msg.message == kChangeSetMessage)
                    delete reinterpret_cast<VariableChangeSet*>(msg.lParam);
            });
        CVariableCollection::SetMessaging(m_window, kChangeSetMessage);
    }
    ~ChangeSetWindow()
    {
        CVariableCollection::SetMessaging(nullptr, 0);
        platform::destroyWindow(m_window);
    }
    ChangeSetWindow(const ChangeSetWindow&) = delete;
    ChangeSetWindow& operator=(const ChangeSetWindow&) = delete;

    // Everything posted before this call has arrived once it returns.
    bool drain()
    {
        const int expected = sentinels + 1;
        platform::postMessage(m_window, kSentinelMessage, 0, 0);
        return runQtUntil([&] { return sentinels == expected; });
    }

    std::vector<VariableChangeSet> sets;
    int sentinels = 0;

private:
    HWND m_window = nullptr;
};

// The touch screen's side of the action feedback: the last state per
// method, the label and value pairs, and every arrival in order as
// "method|state" or "method|label|value".
class FeedbackConsumer : public IActionStateConsumer {
public:
    void listen(const ActionStateInfo& key) { RegisterActionSignal(key); }
    void OnActionState(const ActionStateInfo& key, int state) override
    {
        states[key.method] = state;
        arrivals.push_back(key.method + L"|" + std::to_wstring(state));
    }
    void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override
    {
        labels.emplace_back(label, value);
        arrivals.push_back(key.method + L"|" + label + L"|" + value);
    }
    std::map<std::wstring, int> states;
    std::vector<std::pair<std::wstring, std::wstring>> labels;
    std::vector<std::wstring> arrivals;
};

// A probe description: a phased array or a linear one, with or without the
// temperature and angle sensor.
inline KvzProbe makeProbe(ScratchFolder& folder, bool phased, bool sensor)
{
    const std::wstring path =
        folder.write("probe.xml", "<probe><type>2</type><transmitoffset>" + std::string(phased ? "5" : "0") +
                                      "</transmitoffset><support><tempAngleSensor>" + std::string(sensor ? "1" : "0") +
                                      "</tempAngleSensor></support></probe>");
    kvzXMLFile file;
    KvzProbe probe;
    if (file.open(path, true))
        probe.loadFromXML(file.getRootElement(), 3);
    return probe;
}

// The pointer over a zone, as Qt delivers it to the zone's widget.
inline void movePointer(CZone* zone, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, at, zone->widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(zone->widget(), &move);
}

inline void turnWheel(CZone* zone, int delta, const QPoint& at = QPoint(5, 5))
{
    QWheelEvent turn(QPointF(at), QPointF(zone->widget()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zone->widget(), &turn);
}

// A press and release of the left button.
inline void clickPointer(CZone* zone, const QPoint& at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, zone->widget()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(zone->widget(), &click);
    }
}

} // namespace zones_test
