/*
 * Maps range, position and step calls onto a QProgressBar. The step lives in m_step, so it can be
 * set before the window exists; the rest needs the bar and answers 0 without it.
 */
#include "platform/gui/CProgressCtrl.h"

#include <QProgressBar>

#include <algorithm>

namespace {

QProgressBar* barOf(const CWnd* window)
{
    return qobject_cast<QProgressBar*>(window->widget());
}

} // namespace

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"msctls_progress32", nullptr, style, rect, parent, id);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (QProgressBar* bar = barOf(this))
        bar->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    QProgressBar* bar = barOf(this);
    lower = bar ? bar->minimum() : 0;
    upper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int position)
{
    QProgressBar* bar = barOf(this);
    if (!bar)
        return 0;
    const int previous = bar->value();
    // Qt ignores a value outside the range, so the position then stays where it was.
    bar->setValue(position);
    return previous;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* bar = barOf(this);
    return bar ? bar->value() : 0;
}

int CProgressCtrl::SetStep(int step)
{
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CProgressCtrl::StepIt()
{
    QProgressBar* bar = barOf(this);
    if (!bar)
        return 0;
    const int previous = bar->value();
    int next = previous + m_step;
    // On a range of 0 to 100, stepping 10 from 95 gives 105 and wraps to 0 + 5 - 1 = 4.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum()) - 1;
    // A step longer than the range can overshoot even after wrapping, and a negative one can fall
    // below the minimum; both stop at the nearest end.
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return previous;
}
