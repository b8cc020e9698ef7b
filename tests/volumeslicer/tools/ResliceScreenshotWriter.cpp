// Shows the reslice window with a slice and saves the desktop through the
// tool as <path>.png; run on an X display.
#include "volumeslicer/CVolumeslicerTool.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: reslice_screenshot_writer <path without .png>\n";
        return 2;
    }
    QApplication app(argc, argv);
    CVolumeslicerTool* tool = CVolumeslicerTool::getInstance();
    tool->CreateQTWindow();
    auto* slice = new unsigned char[640 * 480];
    for (int i = 0; i < 640 * 480; ++i)
        slice[i] = static_cast<unsigned char>(i % 640 / 3);
    tool->SetBImage(slice, 640, 480);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool saved = tool->CaptureScreenshot(QString::fromLocal8Bit(argv[1]));
    CVolumeslicerTool::destroyInstance();
    return saved ? 0 : 1;
}
