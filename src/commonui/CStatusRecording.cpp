#include "commonui/CStatusRecording.h"

#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusRecording::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusRecording());
}

CStatusRecording::~CStatusRecording()
{
    retire();
    // The blink thread reads the fields below the timer: end it first.
    m_blinkTimer = Repeater();
}

void CStatusRecording::setState(bool recording)
{
    auto me = live();
    if (!me || me->m_recording == recording)
        return;
    me->m_recording = recording;
    if (!recording) {
        me->m_blinkTimer.stop();
        me->m_blinking = false;
    }
    IssueStatusUpdate();
}

void CStatusRecording::setBlink(bool blink)
{
    auto me = live();
    if (!me || !me->m_recording || me->m_blinking == blink)
        return;
    if (blink)
        me->m_blinkTimer.start([](int) { Blink(); }, 1000);
    else
        me->m_blinkTimer.stop();
    me->m_blinking = blink;
}

void CStatusRecording::Blink()
{
    if (auto me = live()) {
        me->m_blinkPhase = !me->m_blinkPhase;
        IssueStatusUpdate();
    }
}

bool CStatusRecording::getState()
{
    auto me = live();
    return me && me->m_recording;
}

bool CStatusRecording::isBlinking()
{
    auto me = live();
    return me && me->m_blinking;
}

void CStatusRecording::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"CineRecording");
}

std::wstring CStatusRecording::getPath() const
{
    return isVisible() ? StatusIcon::path(L"status/cineiRecord.png") : std::wstring();
}

int CStatusRecording::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    // While blinking the space stays reserved in the dark phase.
    return StatusIcon::draw(getPath(), rect, graphics, !m_blinking || m_blinkPhase);
}
