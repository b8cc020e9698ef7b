#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <boost/function.hpp>

#include <memory>
#include <mutex>

class AudioSink;
class NativeWindowHost;
class QIODevice;

namespace kvz {

namespace av {
class Player;
}
class VideoPlayerForm;

// The embeddable video player: picture, play, stop and open buttons, a
// position slider and a time label over an av::Player.
class VideoPlayer : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPlayer(QWidget* parent = nullptr);
    ~VideoPlayer() override;

    void openVideo(QString path);
    void closeVideo(bool wait, bool notify);
    void play();
    void showOpenButton(bool show);
    void showWinWidget(bool show);
    void setPlayerStoppedFn(boost::function<void()> fn);
    // Hosts the player at (0, 0) with the size inside the native window.
    void createWinWidget(WId parent, QSize size);

    // A PNG of the video's first frame, fitted into size with its aspect kept.
    static bool createThumbnail(QString videoPath, QString imagePath, QSize size);
    static QString convertToTime(double ms);
    // The slider's tick interval in ms for a file of that many microseconds.
    static int tickInterval(double durationUs);

    av::Player* player() const { return m_player.get(); }
    VideoPlayerForm* form() const { return m_ui.get(); }
    NativeWindowHost* winWidget() const { return m_winWidget; }

public slots:
    void setImage(QImage* image);
    void onBtnOpenClicked();
    void onBtnPlayClicked();
    void onBtnStopClicked();
    void onStateUpdate(int ps);
    void onPosUpdate(double pos);
    void onSliderReleased();
    void onSliderPressed();

protected:
    void updateSliderTicks();
    qint64 writeAudio(QByteArray data);

private:
    std::unique_ptr<av::Player> m_player;
    std::unique_ptr<VideoPlayerForm> m_ui;
    // The decoder's audio thread writes into the device while the GUI thread
    // makes, stops and drops the output: both under the one mutex, so a write
    // never reaches a device being destroyed.
    std::mutex m_audioMutex;
    std::unique_ptr<AudioSink> m_audioOutput;
    QIODevice* m_audioDevice = nullptr;
    bool m_updatePos = true;
    NativeWindowHost* m_winWidget = nullptr;
    boost::function<void()> m_playerStoppedFn;
};

} // namespace kvz
