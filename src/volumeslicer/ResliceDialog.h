#pragma once

#include "volumeslicer/BprFile.h"
#include "volumeslicer/ResliceDialogUi.h"

#include <QMutex>
#include <QString>
#include <QTimer>
#include <QWidget>

// The reslice window: the slice view with its rulers and the progress of
// the tool's initialisation and of the volume's filling.
class ResliceDialog : public QWidget {
    Q_OBJECT
public:
    explicit ResliceDialog(QWidget* parent = nullptr);

    void setDisplayParams(int depth, int micronsX, int micronsY, int depthOffset);
    void setNeedle(const double* origin, const double* steps, int outputHeight, int outputWidth, float pixelSize);

    // Plays a recorded sweep into the tool; false when the file is refused.
    bool OpenFile(const QString& path);
    // Where the screen capture goes as "reslice.png"; the pictures folder
    // unless set.
    void setCaptureFolder(const QString& folder) { m_captureFolder = folder; }
    QString captureFolder() const { return m_captureFolder; }

    Ui::ResliceDialog& form() { return m_ui; }
    const BprFile& playback() const { return m_playback; }

public slots:
    void setSagittalImage(unsigned char* image, int imW, int imH);
    void setInitProgress(int value);
    void setImageProgress(int value);
    void OnSelectFile();
    void OnPlay();
    void OnClose();
    void OnScreenShot();
    void timerTimeout();

private:
    Ui::ResliceDialog m_ui;
    QMutex m_mutex;
    BprFile m_playback;
    int m_position = 0;
    QTimer m_timer;
    QString m_captureFolder;
};
