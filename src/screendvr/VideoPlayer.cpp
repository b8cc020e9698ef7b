/*
 * Wires the form's buttons and slider to an av::Player and routes the player's output back into
 * the widget. Pictures arrive as heap images in setImage and go to the video surface, positions go
 * to the slider and label, and sound goes through writeAudio into the current audio device.
 * onStateUpdate follows the player's states: it builds the audio output on opening, halts it on
 * stopping and switches the play icon. Positions and slider values are in milliseconds, while the
 * player's duration is in microseconds. The audio pointers are shared between threads, so they are
 * touched only under m_audioMutex.
 */
#include "screendvr/VideoPlayer.h"

#include "av/Player.h"
#include "screendvr/AudioSink.h"
#include "screendvr/NativeWindowHost.h"
#include "screendvr/VideoPlayerForm.h"
#include "screendvr/VideoPlayerSurface.h"
#include "screendvr/VideoSurfaceWidget.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <cmath>

// Stays outside the namespaces because Q_INIT_RESOURCE declares a function and cannot be used
// inside one.
static void initResources()
{
    Q_INIT_RESOURCE(screendvr);
}

namespace kvz {
namespace {

// The whole dark style sheet; empty when the resource cannot be read.
QString darkStyleSheet()
{
    initResources();
    QFile file(QStringLiteral(":/res/dark.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

void showIcon(QToolButton* button, const char* icon)
{
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(40, 40));
}

} // namespace

// The resources come first because setupUi loads the button icons from them, and setupUi comes
// before the connects because the form's pointers are null until it has run.
VideoPlayer::VideoPlayer(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), m_player(std::make_unique<av::Player>()),
      m_ui(std::make_unique<VideoPlayerForm>())
{
    initResources();
    // The player's frames cross threads as queued signal arguments.
    qRegisterMetaType<QImage*>("QImage*");
    m_ui->setupUi(this);
    connect(m_player.get(), &av::Player::stateUpdate, this, &VideoPlayer::onStateUpdate);
    connect(m_player.get(), &av::Player::setImage, this, &VideoPlayer::setImage);
    connect(m_player.get(), &av::Player::posUpdate, this, &VideoPlayer::onPosUpdate);
    // The callable captures this and runs on the decoder's audio thread, so the player must be
    // gone before the mutex and the audio members are.
    m_player->setWriteAudioFn([this](QByteArray data) { return writeAudio(std::move(data)); });
    m_ui->slider->setTickPosition(QSlider::TicksAbove);
    connect(m_ui->btnPlay, &QToolButton::clicked, this, &VideoPlayer::onBtnPlayClicked);
    connect(m_ui->btnStop, &QToolButton::clicked, this, &VideoPlayer::onBtnStopClicked);
    connect(m_ui->btnOpen, &QToolButton::clicked, this, &VideoPlayer::onBtnOpenClicked);
    connect(m_ui->slider, &QSlider::sliderPressed, this, &VideoPlayer::onSliderPressed);
    connect(m_ui->slider, &QSlider::sliderReleased, this, &VideoPlayer::onSliderReleased);
    const QString style = darkStyleSheet();
    if (!style.isEmpty()) {
        setStyleSheet(style);
        m_ui->surface->setStyleSheet(QStringLiteral("background-color: rgb(0,0,0);"));
    }
}

VideoPlayer::~VideoPlayer()
{
    // Once createWinWidget has run, the host is this widget's parent. Deleting it here directly
    // would delete this widget a second time from inside its own destructor.
    if (m_winWidget)
        m_winWidget->deleteLater();
    // Waits for the close before the queue is drained below, and skips the stopped callback
    // because the widget is already going away.
    closeVideo(true, false);
    // Frames still queued for this widget are owned by it: handle them now,
    // or they would be dropped with the widget and never freed.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_playerStoppedFn.clear();
    {
        std::lock_guard lock(m_audioMutex);
        m_audioDevice = nullptr;
        m_audioOutput.reset();
    }
    // Reset by hand: m_player is declared first, so it would otherwise be destroyed last, after
    // the mutex and device that its audio callable uses.
    m_player.reset();
}

void VideoPlayer::openVideo(QString path)
{
    m_player->open(path);
}

// An empty frame does not match the format of a running surface, so present stops the surface and
// the picture area returns to its background. The callback runs only on request, after the player
// has been told to close.
void VideoPlayer::closeVideo(bool wait, bool notify)
{
    m_player->close(wait);
    m_ui->surface->videoSurface()->present(QVideoFrame());
    if (notify && m_playerStoppedFn)
        m_playerStoppedFn();
}

// Shares the play button's toggle, so the effect of a call depends on the current state.
void VideoPlayer::play()
{
    m_player->togglePlay();
}

void VideoPlayer::showOpenButton(bool show)
{
    m_ui->btnOpen->setVisible(show);
}

void VideoPlayer::showWinWidget(bool show)
{
    if (!m_winWidget)
        return;
    m_winWidget->setVisible(show);
    setVisible(show);
}

void VideoPlayer::setPlayerStoppedFn(boost::function<void()> fn)
{
    m_playerStoppedFn = std::move(fn);
}

// The host is made on the first call only. Later calls keep it, ignore parent, and just renew the
// layout and the size.
void VideoPlayer::createWinWidget(WId parent, QSize size)
{
    if (!m_winWidget) {
        m_winWidget = new NativeWindowHost(parent);
        m_winWidget->setStyleSheet(darkStyleSheet());
    }
    // A widget keeps its existing layout until that is deleted, so the old one must go before a
    // new one is installed. Deleting a layout leaves its widgets alive, and on the first call the
    // pointer is null, which delete accepts.
    delete m_winWidget->layout();
    auto* layout = new QGridLayout(m_winWidget);
    layout->addWidget(this);
    m_winWidget->setLayout(layout);
    show();
    m_winWidget->move(0, 0);
    m_winWidget->resize(size);
}

bool VideoPlayer::createThumbnail(QString videoPath, QString imagePath, QSize size)
{
    const QImage frame = av::Player::createThumbnail(videoPath);
    // No frame, no file: an empty thumbnail would pass for a good one.
    if (frame.isNull())
        return false;
    // The size is a box to fit into, not the exact result: a 1920x1080 frame in a 320x320 box
    // becomes 320x180. The PNG is built in memory first, so a failed encoding leaves an existing
    // file at imagePath untouched.
    const QImage scaled = frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        return false;
    QFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(png) == png.size();
}

// Drops fractions of a millisecond and pads with zeros: 3723004 gives 01:02:03.004. Hours are
// taken modulo 24.
QString VideoPlayer::convertToTime(double ms)
{
    const auto total = static_cast<qint64>(ms);
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3.%4")
        .arg(total / 3600000 % 24, 2, 10, zero)
        .arg(total / 60000 % 60, 2, 10, zero)
        .arg(total / 1000 % 60, 2, 10, zero)
        .arg(total % 1000, 3, 10, zero);
}

// The limits are exclusive: a 90 minute file gets a mark every 10 minutes, one of exactly 60
// minutes every 5, and one of exactly 2 minutes every 10 seconds.
int VideoPlayer::tickInterval(double durationUs)
{
    const double minutes = durationUs / 1000000.0 / 60.0;
    if (minutes > 60)
        return 600000;
    if (minutes > 20)
        return 300000;
    if (minutes > 2)
        return 60000;
    return 10000;
}

void VideoPlayer::updateSliderTicks()
{
    m_ui->slider->setTickInterval(tickInterval(m_player->duration()));
}

// Returns what the device accepted, or 0 when there is no device, in which case the data is
// dropped.
qint64 VideoPlayer::writeAudio(QByteArray data)
{
    std::lock_guard lock(m_audioMutex);
    return m_audioDevice ? m_audioDevice->write(data) : 0;
}

// Takes ownership of the image and deletes it on every path.
void VideoPlayer::setImage(QImage* image)
{
    if (!image)
        return;
    if (image->isNull()) {
        delete image;
        return;
    }
    // The frame holds its own share of the pixels, so the image can be deleted right away.
    const QVideoFrame frame(*image);
    delete image;
    if (!frame.isValid()) {
        qDebug() << "setImage() frame invalid";
        return;
    }
    VideoPlayerSurface* surface = m_ui->surface->videoSurface();
    const QVideoSurfaceFormat current = surface->surfaceFormat();
    // Restarts the surface only for the first frame after a stop or when the picture's size or
    // pixel format changes.
    if (current.pixelFormat() != frame.pixelFormat() || current.frameSize() != frame.size()) {
        if (!surface->start(QVideoSurfaceFormat(frame.size(), frame.pixelFormat()))) {
            qDebug() << "setImage() surface start failed";
            return;
        }
    }
    if (!surface->present(frame)) {
        surface->stop();
        qDebug() << "setImage() surface->present failed";
    }
}

void VideoPlayer::onBtnOpenClicked()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open video"),
                                                      QFileInfo(QStringLiteral("D:/test.mkv")).absolutePath());
    if (!name.isEmpty())
        openVideo(name);
}

void VideoPlayer::onBtnPlayClicked()
{
    m_player->togglePlay();
}

void VideoPlayer::onBtnStopClicked()
{
    closeVideo(true, true);
}

// Runs on the GUI thread; ps holds one of the av state values, and others are ignored.
void VideoPlayer::onStateUpdate(int ps)
{
    switch (ps) {
    case av::Opened:
        onPosUpdate(0);
        updateSliderTicks();
        if (m_player->ctxAudio()) {
            // The decoder always delivers 48 kHz 16-bit stereo, whatever the
            // stream's own rate: the output must run at the rate written.
            QAudioFormat format;
            format.setChannelCount(2);
            format.setSampleRate(48000);
            format.setSampleSize(16);
            format.setCodec(QStringLiteral("audio/pcm"));
            format.setByteOrder(QAudioFormat::LittleEndian);
            format.setSampleType(QAudioFormat::SignedInt);
            std::lock_guard lock(m_audioMutex);
            // Cleared before the old output is replaced, since the device belongs to that output.
            m_audioDevice = nullptr;
            m_audioOutput = AudioSink::make(format);
            m_audioDevice = m_audioOutput->start();
            if (!m_audioOutput->isFormatSupported())
                qDebug() << "nearest format is" << m_audioOutput->nearestCodec();
        }
        break;
    case av::Stopped:
        // The lock lives for the whole if statement. The output itself is kept until the next
        // opening replaces it, but with the device cleared later writes return 0.
        if (std::lock_guard lock(m_audioMutex); m_audioOutput) {
            m_audioOutput->stop();
            m_audioDevice = nullptr;
        }
        break;
    case av::Playing:
        // The icon shows what the next press does, not the current state.
        showIcon(m_ui->btnPlay, ":/res/button_pause.png");
        break;
    case av::Paused:
        showIcon(m_ui->btnPlay, ":/res/button_play.png");
        break;
    default:
        break;
    }
}

void VideoPlayer::onPosUpdate(double pos)
{
    if (!m_updatePos)
        return;
    const double duration = m_player->duration() / 1000.0;
    m_ui->label->setText(QStringLiteral("%1 - %2").arg(convertToTime(pos), convertToTime(duration)));
    // The range is set before the value because the slider clamps to its range: a longer file's
    // position would be cut to the previous file's end.
    m_ui->slider->setRange(0, static_cast<int>(duration));
    m_ui->slider->setValue(static_cast<int>(pos));
}

// Slider values are milliseconds, passed to seek as they are. Position updates resume only after
// the seek has been requested.
void VideoPlayer::onSliderReleased()
{
    const int value = m_ui->slider->value();
    qDebug() << "onSliderReleased seek" << value;
    m_player->seek(value, true);
    m_updatePos = true;
}

// Holds back position updates while the user drags, or they would pull the handle away from the
// mouse.
void VideoPlayer::onSliderPressed()
{
    m_updatePos = false;
}

} // namespace kvz
