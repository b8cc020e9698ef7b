#include "av/Clips.h"
#include "av/Player.h"
#include "screendvr/AudioSink.h"
#include "screendvr/NativeWindowHost.h"
#include "screendvr/VideoPlayer.h"
#include "screendvr/VideoPlayerForm.h"
#include "screendvr/VideoPlayerSurface.h"
#include "screendvr/VideoSurfaceWidget.h"
#include "Eventually.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QThread>
#include <QToolButton>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>

using kvz::VideoPlayer;

namespace {

template<class Predicate> bool waitUntil(Predicate predicate, int ms = kvztest::kPatienceMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(40, 40)).toImage();
}

// Counts the PCM bytes the player writes, on its audio thread, while the
// test reads the count on its own.
class PcmCounter : public QIODevice
{
public:
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        m_written += size;
        return size;
    }

private:
    std::atomic<qint64> m_written{0};
};

// Records the amount of PCM that the player widget writes and the format it
// asked for.
struct RecordedSound
{
    QAudioFormat format;
    PcmCounter pcm;
    bool stopped = false;
};

class RecordingSink : public AudioSink
{
public:
    RecordingSink(RecordedSound& sound, const QAudioFormat& format) : m_sound(sound)
    {
        sound.format = format;
    }
    QIODevice* start() override
    {
        if (!m_sound.pcm.isOpen())
            m_sound.pcm.open(QIODevice::WriteOnly);
        return &m_sound.pcm;
    }
    void stop() override { m_sound.stopped = true; }
    bool isFormatSupported() const override { return true; }
    QString nearestCodec() const override { return QStringLiteral("audio/pcm"); }

private:
    RecordedSound& m_sound;
};

} // namespace

TEST(VideoPlayerWidget, FormHasItsNamesSizesIconsAndStyle)
{
    VideoPlayer player;
    const auto* ui = player.form();
    EXPECT_EQ(player.objectName(), "VideoPlayer");
    EXPECT_EQ(player.size(), QSize(581, 421));
    EXPECT_EQ(player.windowTitle(), "Form");
    EXPECT_EQ(ui->surface->objectName(), "surface");
    EXPECT_EQ(ui->surface->sizePolicy().verticalStretch(), 10);
    const char* icons[] = {":/res/button_play.png", ":/res/button_stop.png", ":/res/open.png"};
    const QToolButton* buttons[] = {ui->btnPlay, ui->btnStop, ui->btnOpen};
    const char* names[] = {"btnPlay", "btnStop", "btnOpen"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(buttons[i]->objectName(), names[i]);
        EXPECT_EQ(buttons[i]->minimumSize(), QSize(47, 47));
        EXPECT_EQ(buttons[i]->maximumSize(), QSize(47, 47));
        EXPECT_EQ(buttons[i]->iconSize(), QSize(40, 40));
        EXPECT_EQ(buttons[i]->text(), "...");
        const QImage icon = iconImage(QIcon(icons[i]));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(iconImage(buttons[i]->icon()), icon);
    }
    EXPECT_EQ(QImage(":/res/button_pause.png").size(), QSize(64, 64));
    EXPECT_EQ(ui->slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(ui->slider->tickPosition(), QSlider::TicksAbove);
    EXPECT_TRUE(ui->label->text().isEmpty());
    EXPECT_TRUE(player.styleSheet().contains("#323232"));
    EXPECT_EQ(ui->surface->styleSheet(), "background-color: rgb(0,0,0);");
}

TEST(VideoPlayerWidget, TimesAndTicks)
{
    struct Time
    {
        double ms;
        const char* text;
    };
    for (const Time& t : {Time{3723045, "01:02:03.045"}, Time{0, "00:00:00.000"}, Time{25 * 3600000.0, "01:00:00.000"},
                          Time{59999.9, "00:00:59.999"}})
        EXPECT_EQ(VideoPlayer::convertToTime(t.ms), t.text) << t.ms;
    struct Ticks
    {
        double minutes;
        int interval;
    };
    for (const Ticks& t : {Ticks{90, 600000}, Ticks{60, 300000}, Ticks{20.5, 300000}, Ticks{20, 60000},
                           Ticks{2.01, 60000}, Ticks{2, 10000}, Ticks{0.1, 10000}})
        EXPECT_EQ(VideoPlayer::tickInterval(t.minutes * 60e6), t.interval) << t.minutes;
}

TEST(VideoPlayerWidget, HeldSliderIgnoresPositionsAndItsReleaseSeeks)
{
    VideoPlayer player;
    auto* ui = player.form();
    player.onPosUpdate(1500);
    const QString label = ui->label->text();
    player.onSliderPressed();
    player.onPosUpdate(2500);
    EXPECT_EQ(ui->label->text(), label);
    clips::DebugLines debug;
    player.onSliderReleased();
    EXPECT_TRUE(debug.contains("onSliderReleased seek"));
    EXPECT_TRUE(debug.contains("player::seek"));
    player.onPosUpdate(2500);
    EXPECT_NE(ui->label->text(), label);
}

TEST(VideoPlayerWidget, PlayButtonFollowsTheStates)
{
    VideoPlayer player;
    player.onStateUpdate(3);
    EXPECT_EQ(iconImage(player.form()->btnPlay->icon()), iconImage(QIcon(":/res/button_pause.png")));
    player.onStateUpdate(4);
    EXPECT_EQ(iconImage(player.form()->btnPlay->icon()), iconImage(QIcon(":/res/button_play.png")));
}

TEST(VideoPlayerWidget, StopCallsTheStoppedFunctionAndDestructionDoesNot)
{
    int stops = 0;
    {
        VideoPlayer player;
        player.setPlayerStoppedFn([&] { ++stops; });
        player.form()->btnStop->click();
        EXPECT_EQ(stops, 1);
    }
    EXPECT_EQ(stops, 1);
}

TEST(VideoPlayerWidget, WinWidgetCallsBeforeCreationDoNothing)
{
    VideoPlayer player;
    player.show();
    player.showWinWidget(false);
    EXPECT_TRUE(player.isVisible());
    EXPECT_EQ(player.winWidget(), nullptr);
}

TEST(VideoPlayerWidget, PlaysFramesAndSoundAtTheWrittenRate)
{
    ScratchFolder folder;
    const QString file = clips::make(folder, "sound.mkv", "25", 2, {"-c:v", "mjpeg"}, 2);
    RecordedSound sound;
    AudioSink::setFactory(
        [&](const QAudioFormat& format) { return std::make_unique<RecordingSink>(sound, format); });
    {
        VideoPlayer player;
        player.resize(320, 240);
        player.show();
        player.openVideo(file);
        ASSERT_TRUE(waitUntil([&] { return player.form()->slider->maximum() == 2000; }));
        EXPECT_EQ(player.form()->label->text(), "00:00:00.000 - 00:00:02.000");
        EXPECT_EQ(player.form()->slider->tickInterval(), 10000);
        EXPECT_EQ(sound.format.sampleRate(), 48000);
        EXPECT_EQ(sound.format.channelCount(), 2);
        EXPECT_EQ(sound.format.sampleSize(), 16);
        player.play();
        ASSERT_TRUE(waitUntil([&] { return sound.pcm.written() > 48000 * 4 / 4; }));
        ASSERT_TRUE(waitUntil([&] { return player.form()->surface->videoSurface()->isActive(); }));
        EXPECT_EQ(player.form()->surface->sizeHint(), QSize(64, 48));
        player.closeVideo(true, false);
        EXPECT_FALSE(player.form()->surface->videoSurface()->isActive());
        ASSERT_TRUE(waitUntil([&] { return sound.stopped; }));
    }
    AudioSink::setFactory({});
}

// Frames sent while the GUI thread is busy wait in its queue; destroying the
// widget then must still free them (the leak check at exit would catch them).
TEST(VideoPlayerWidget, DestructionFreesFramesStillQueued)
{
    ScratchFolder folder;
    const QString file = clips::make(folder, "queued.mkv", "25", 2, {"-c:v", "mjpeg"});
    auto player = std::make_unique<VideoPlayer>();
    player->openVideo(file);
    ASSERT_TRUE(waitUntil([&] { return player->form()->slider->maximum() == 2000; }));
    player->play();
    QThread::msleep(300); // no event processing: frames pile up
    player.reset();
}

TEST(VideoPlayerWidget, ThumbnailFitsTheSizeOrIsNotWritten)
{
    ScratchFolder folder;
    const QString video = clips::make(folder, "thumb.mkv", "25", 1, {"-c:v", "mjpeg"});
    const QString png = QString::fromStdString((folder.path() / "thumb.png").string());
    ASSERT_TRUE(VideoPlayer::createThumbnail(video, png, QSize(100, 100)));
    const QImage written(png, "PNG");
    EXPECT_EQ(written.size(), QSize(100, 75));

    const QString missing = QString::fromStdString((folder.path() / "none.mkv").string());
    const QString none = QString::fromStdString((folder.path() / "none.png").string());
    EXPECT_FALSE(VideoPlayer::createThumbnail(missing, none, QSize(100, 100)));
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_FALSE(VideoPlayer::createThumbnail(video, QString::fromStdString((folder.path() / "no/such/dir.png").string()),
                                              QSize(100, 100)));
}

// Hosting needs a real X11 window: the test runs itself again on the xcb
// platform against an Xvfb server of its own, and skips when none starts.
TEST(VideoPlayerWidget, CreateWinWidgetHostsThePlayerInANativeWindow)
{
    if (qEnvironmentVariableIsSet("KVZ_HOSTING_CHILD")) {
        QWindow native;
        native.resize(400, 300);
        native.create();
        native.show();
        VideoPlayer player;
        player.createWinWidget(native.winId(), QSize(200, 150));
        player.showWinWidget(true);
        auto* host = player.winWidget();
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->windowHandle(), nullptr);
        ASSERT_NE(host->windowHandle()->parent(), nullptr);
        EXPECT_EQ(host->windowHandle()->parent()->winId(), native.winId());
        EXPECT_EQ(host->pos(), QPoint(0, 0));
        EXPECT_EQ(host->size(), QSize(200, 150));
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(player.parentWidget(), host);
        player.createWinWidget(native.winId(), QSize(220, 160)); // again: same host, new size
        EXPECT_EQ(player.winWidget(), host);
        EXPECT_EQ(host->size(), QSize(220, 160));
        player.showWinWidget(false);
        EXPECT_FALSE(host->isVisible());
        return;
    }
    const QString display = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 100);
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {display, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    // A missing or failing server ends at once: only a busy machine's slow
    // start is waited for.
    if (!xvfb.waitForStarted(kvztest::kPatienceMs))
        GTEST_SKIP() << "Xvfb cannot start";
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display.mid(1);
    if (!waitUntil([&] { return QFile::exists(socket) || xvfb.state() != QProcess::Running; }) ||
        xvfb.state() != QProcess::Running)
        GTEST_SKIP() << "Xvfb did not come up";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KVZ_HOSTING_CHILD", "1");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=VideoPlayerWidget.CreateWinWidgetHostsThePlayerInANativeWindow"});
    ASSERT_TRUE(child.waitForFinished(kvztest::kPatienceMs));
    const QByteArray output = child.readAllStandardOutput();
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
