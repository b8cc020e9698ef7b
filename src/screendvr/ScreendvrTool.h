#pragma once

#include "av/EncoderId.h"
#include "screendvr/VideoRecorder.h"

#include <QObject>
#include <QString>

#include <vector>

namespace kvz {
class ScreenGrabber;
}

// The host program's screen recorder: grabs one screen into a video file.
class ScreendvrTool : public QObject
{
    Q_OBJECT

public:
    explicit ScreendvrTool(QObject* parent = nullptr);
    // Finishes a running recording.
    ~ScreendvrTool() override;

    // Stored for the next recording; a running one keeps its settings.
    void setVideoFps(int fps);
    void setGrabbingFps(int fps);
    void setScreen(int screen);
    void setBitrate(int bitrate);
    void setCodec(QString codec);
    void setFileName(QString fileName);

    QString fileName() const;
    // The encoders to choose from, in ascending order of codec name.
    const std::vector<kvz::av::video::EncoderId>& encoders() const { return m_encoders; }

    // true starts a recording (ignored while one runs); false when the
    // settings cannot make one. false stops and finishes the file; always true.
    bool record(bool on);

private:
    int getEncoderIndex(QString codecName) const;

    int m_videoFps = 30;
    int m_grabbingFps = 10;
    QString m_fileName;
    int m_screen = 0;
    QString m_codec = QStringLiteral("vp8");
    int m_bitrate = 800000;
    std::vector<kvz::av::video::EncoderId> m_encoders;
    kvz::VideoRecorder m_recorder;
    kvz::ScreenGrabber* m_grabber;
};
