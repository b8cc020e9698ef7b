/*
 * Maps the trackbar calls onto a QSlider and turns the slider's signals into WM_HSCROLL messages
 * for the parent. OnCreate connects the signals, and the setters block them while they work. When
 * the widget is no QSlider, the number getters answer 0 and the setters do nothing.
 */
#include "platform/gui/CSliderCtrl.h"

#include <QSlider>

namespace {

QSlider* sliderOf(const CWnd* window)
{
    return qobject_cast<QSlider*>(window->widget());
}

} // namespace

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"msctls_trackbar32", nullptr, style, rect, parent, id);
}

int CSliderCtrl::OnCreate()
{
    if (QSlider* slider = sliderOf(this)) {
        // Tracking makes valueChanged fire during a drag and not just at its end.
        slider->setTracking(true);
        // The parent is looked up at each signal; without one nothing is sent.
        auto notify = [this](UINT code, int position) {
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_HSCROLL, MAKEWPARAM(static_cast<int>(code), position),
                                    reinterpret_cast<LPARAM>(GetSafeHwnd()));
        };
        // Positions the program sets are made with the signals blocked.
        QObject::connect(slider, &QSlider::valueChanged, slider,
                         [notify](int position) { notify(TB_THUMBTRACK, position); });
        QObject::connect(slider, &QSlider::sliderReleased, slider,
                         [slider, notify] { notify(TB_ENDTRACK, slider->value()); });
    }
    return CWnd::OnCreate();
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    if (QSlider* slider = sliderOf(this)) {
        // A new range can push the value to its nearest end, which would otherwise be reported as
        // a move.
        const QSignalBlocker quiet(slider);
        slider->setRange(minimum, maximum);
    }
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* slider = sliderOf(this);
    return slider ? slider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* slider = sliderOf(this);
    return slider ? slider->maximum() : 0;
}

void CSliderCtrl::SetPos(int position)
{
    if (QSlider* slider = sliderOf(this)) {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
}

int CSliderCtrl::GetPos() const
{
    QSlider* slider = sliderOf(this);
    return slider ? slider->value() : 0;
}

BOOL CSliderCtrl::SetTic(int position)
{
    QSlider* slider = sliderOf(this);
    if (!slider || position < slider->minimum() || position > slider->maximum())
        return false;
    m_tics.push_back(position);
    slider->setTickPosition(QSlider::TicksBelow);
    // Qt draws evenly spaced ticks only: the interval is the gcd of the
    // distances of the set marks from the minimum.
    int interval = 0;
    for (int tic : m_tics) {
        int a = tic - slider->minimum();
        int b = interval;
        // Euclid's algorithm. With minimum 0 and marks at 20 and 50, the interval goes from 0 to
        // 20, then to gcd(50, 20) = 10. A mark at the minimum has distance 0 and leaves the
        // interval as it was.
        while (b != 0) {
            const int rest = a % b;
            a = b;
            b = rest;
        }
        interval = a;
    }
    // The interval is still 0 when every mark lies at the minimum; the whole range then serves as
    // the step.
    slider->setTickInterval(interval > 0 ? interval : slider->maximum() - slider->minimum());
    slider->update();
    return true;
}

std::vector<int> CSliderCtrl::GetTics() const
{
    return m_tics;
}
