#include "commonui/CStatusStreaming.h"

#include "commonui/StatusIcon.h"

std::unique_ptr<IStatusItem> CStatusStreaming::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusStreaming());
}

CStatusStreaming::~CStatusStreaming()
{
    retire();
    // The blink thread reads the fields: end it first.
    m_blinkTimer = Repeater();
}

void CStatusStreaming::setState(StreamingStatus state)
{
    if (auto me = live()) {
        me->m_state = state;
        me->setBlinkState();
        IssueStatusUpdate();
    }
}

void CStatusStreaming::setNestavorStreamingState(bool streaming)
{
    auto me = live();
    if (!me || me->m_researchStreaming == streaming)
        return;
    me->m_researchStreaming = streaming;
    IssueStatusUpdate();
}

CStatusStreaming::StreamingStatus CStatusStreaming::getState()
{
    auto me = live();
    return me ? me->m_state.load() : eNotStreaming;
}

void CStatusStreaming::setBlinkState()
{
    if (diskState()) {
        m_blinkTimer.start([](int) { doBlink(); }, 1000);
        return;
    }
    m_blinkTimer.stop();
    m_blinkPhase = false;
}

void CStatusStreaming::doBlink()
{
    if (auto me = live()) {
        me->m_blinkPhase = !me->m_blinkPhase;
        IssueStatusUpdate();
    }
}

void CStatusStreaming::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"Streaming");
    setBlinkState();
}

bool CStatusStreaming::isVisible() const
{
    return (m_shown && (m_state != eNotStreaming || m_researchStreaming)) || diskState();
}

std::wstring CStatusStreaming::getPath() const
{
    if (m_state == eStreaming)
        return StatusIcon::path(L"status/streamingon.png");
    if (diskState())
        return StatusIcon::path(L"status/streamingdisk.png");
    return {};
}

int CStatusStreaming::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    int used = 0;
    if (m_state != eNotStreaming)
        used = StatusIcon::draw(getPath(), rect, graphics, !m_blinkPhase);
    if (m_shown && m_researchStreaming)
        used += StatusIcon::draw(StatusIcon::path(L"status/streamingon.png"), rect, graphics, true, used);
    return used;
}
