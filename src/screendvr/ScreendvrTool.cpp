#include "screendvr/ScreendvrTool.h"

#include "screendvr/ScreenGrabber.h"

#include <algorithm>

ScreendvrTool::ScreendvrTool(QObject* parent)
    : QObject(parent), m_encoders(kvz::av::video::EncoderId::list()), m_grabber(new kvz::ScreenGrabber(this))
{
    // Stable, so that among encoders of one codec FFmpeg's preferred one
    // (listed first) stays first.
    std::stable_sort(m_encoders.begin(), m_encoders.end(),
              [](const auto& a, const auto& b) { return a.codecName() < b.codecName(); });
}

// The members go in reverse order: the recorder finishes its file before the
// grabber leaves with the Qt children.
ScreendvrTool::~ScreendvrTool() = default;

void ScreendvrTool::setVideoFps(int fps)
{
    m_videoFps = fps;
}

void ScreendvrTool::setGrabbingFps(int fps)
{
    m_grabbingFps = fps;
}

void ScreendvrTool::setScreen(int screen)
{
    m_screen = screen;
}

void ScreendvrTool::setBitrate(int bitrate)
{
    m_bitrate = bitrate;
}

void ScreendvrTool::setCodec(QString codec)
{
    m_codec = std::move(codec);
}

void ScreendvrTool::setFileName(QString fileName)
{
    m_fileName = std::move(fileName);
}

QString ScreendvrTool::fileName() const
{
    return m_fileName;
}

bool ScreendvrTool::record(bool on)
{
    if (!on) {
        m_grabber->stop();
        m_recorder.stop();
        return true;
    }
    if (m_fileName.isEmpty() || m_encoders.empty())
        return false;
    // Rates the recorder and the grabber cannot keep to.
    if (m_videoFps < 1 || m_videoFps > 1000 || m_grabbingFps <= 0)
        return false;
    const int index = getEncoderIndex(m_codec);
    if (index < 0)
        return false;
    kvz::VideoRecorder::Options options(QUrl::fromLocalFile(m_fileName), m_encoders[index], m_videoFps);
    options.bitrate = m_bitrate;
    m_recorder.start(options);
    m_grabber->start(m_screen, m_grabbingFps, m_recorder.sink());
    return true;
}

int ScreendvrTool::getEncoderIndex(QString codecName) const
{
    const auto found = std::find_if(m_encoders.begin(), m_encoders.end(),
                                    [&](const auto& id) { return id.codecName() == codecName; });
    return found == m_encoders.end() ? -1 : static_cast<int>(found - m_encoders.begin());
}
