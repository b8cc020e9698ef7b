/*
 * Hosts the slice view, two progress bars and four buttons, and can play a recorded sweep into the
 * tool. OpenFile loads the recording and hands settings derived from it to UpdateParams; OnPlay
 * starts or stops a timer, and each tick sends one frame to AddImage. Finished slices arrive
 * through setSagittalImage, which passes them on to the view.
 */
#include "volumeslicer/ResliceDialog.h"

#include "volumeslicer/CVolumeslicerTool.h"
#include "volumeslicer/ResliceSagittalDisplay.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

namespace {

// One frame goes out per tick, so 1000 / 40 gives 25 frames a second.
constexpr int kPlaybackMilliseconds = 40;

// Settings of the probe the test recordings were made with; the sweep's
// sizes come from the file.
_resliceParams PlaybackParams(const BprFile& file)
{
    _resliceParams p;
    p.elementCount = 128;
    p.pitch = 300;
    p.radius = 40000;
    p.motorRadius = 20000;
    p.needleAngle = 90;
    // The recording's width is taken as lines and its height as samples, the same order in which
    // timerTimeout passes them to AddImage.
    p.lines = file.width;
    p.samples = file.height;
    p.outputHeight = 480;
    p.outputWidth = 640;
    p.depth = 80;
    p.samplingFrequency = 10000000;
    p.thickness = 1;
    p.thicknessStep = 1;
    p.frameAngle = 0.5f;
    p.framesPerVolume = file.frames;
    p.lineDensity = file.width;
    p.filterMethod = 1;
    return p;
}

} // namespace

ResliceDialog::ResliceDialog(QWidget* parent) : QWidget(parent)
{
    m_ui.setupUi(this);
    // Changing the flags hides a window that is already shown, so this is done before the first
    // show.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Hidden but still connected below, so code that shows them through form() gets working
    // buttons.
    for (QPushButton* button : {m_ui.wOpenFile, m_ui.wPlay, m_ui.wClose, m_ui.wScreenCapture})
        button->hide();
    for (QProgressBar* bar : {m_ui.wProgressBarInit, m_ui.wProgressBarImage}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    connect(m_ui.wOpenFile, &QPushButton::clicked, this, &ResliceDialog::OnSelectFile);
    connect(m_ui.wPlay, &QPushButton::clicked, this, &ResliceDialog::OnPlay);
    connect(m_ui.wClose, &QPushButton::clicked, this, &ResliceDialog::OnClose);
    connect(m_ui.wScreenCapture, &QPushButton::clicked, this, &ResliceDialog::OnScreenShot);
    connect(&m_timer, &QTimer::timeout, this, &ResliceDialog::timerTimeout);
    m_captureFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void ResliceDialog::setDisplayParams(int depth, int micronsX, int micronsY, int depthOffset)
{
    m_ui.wSagittalImage->setDisplayParams(depth, micronsX, micronsY, depthOffset);
}

void ResliceDialog::setNeedle(const double* origin, const double* steps, int outputHeight, int outputWidth,
                              float pixelSize)
{
    m_ui.wSagittalImage->setNeedle(origin, steps, outputHeight, outputWidth, pixelSize);
}

// The tool's direct connection can run this off the GUI thread, so it must not touch widgets
// beyond setImgData, which locks and frees the image.
void ResliceDialog::setSagittalImage(unsigned char* image, int imW, int imH)
{
    m_ui.wSagittalImage->setImgData(image, imW, imH);
}

void ResliceDialog::setInitProgress(int value)
{
    m_ui.wProgressBarInit->setValue(value);
}

void ResliceDialog::setImageProgress(int value)
{
    m_ui.wProgressBarImage->setValue(value);
}

void ResliceDialog::OnSelectFile()
{
    const QString path = QFileDialog::getOpenFileName(this, "Open bpr File", "/", "Text Files (*.bpr)");
    if (!path.isEmpty())
        OpenFile(path);
}

bool ResliceDialog::OpenFile(const QString& path)
{
    {
        QMutexLocker guard(&m_mutex);
        if (!m_playback.Load(path.toStdString()))
            return false;
        m_position = 0;
    }
    CVolumeslicerTool::getInstance()->UpdateParams(PlaybackParams(m_playback), prmsMapB(), prmsFilterB());
    return true;
}

void ResliceDialog::OnPlay()
{
    m_position = 0;
    CVolumeslicerTool* tool = CVolumeslicerTool::getInstance();
    // The timer's state is the play state, and the caption names what the next click does: Freeze
    // while running, unFreeze while stopped.
    if (m_timer.isActive()) {
        m_timer.stop();
        tool->StopReslice();
        m_ui.wPlay->setText("unFreeze");
    } else {
        m_timer.start(kPlaybackMilliseconds);
        tool->StartReslice();
        m_ui.wPlay->setText("Freeze");
    }
}

void ResliceDialog::OnClose()
{
    // Ends both threads but leaves the window open; a later StartReslice creates a new render
    // thread.
    CVolumeslicerTool::getInstance()->ClearResliceView();
}

void ResliceDialog::OnScreenShot()
{
    // Only the reslice window, never the whole desktop with the patient's
    // data around it.
    QDir folder(m_captureFolder);
    // An empty name would make QDir mean the current directory. mkpath(".") creates the folder
    // when it is missing and succeeds when it exists.
    if (m_captureFolder.isEmpty() || !folder.mkpath("."))
        return;
    grab().save(folder.filePath("reslice.png"), "png");
}

void ResliceDialog::timerTimeout()
{
    QMutexLocker guard(&m_mutex);
    if (m_playback.frames <= 0)
        return;
    // Starts over so the sweep plays in a loop; with a single frame, frame 0 is sent at each tick.
    if (m_position >= m_playback.frames - 1)
        m_position = 0;
    CVolumeslicerTool::getInstance()->AddImage(m_playback.Frame(m_position), m_playback.width, m_playback.height,
                                               m_position);
    ++m_position;
}
