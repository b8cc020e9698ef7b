/*
 * Holds plain pointers to the player's widgets and layouts, which setupUi fills in and the Qt
 * parent links own.
 */
#pragma once

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;
class QWidget;
class VideoSurfaceWidget;

namespace kvz {

// The widgets of the form "VideoPlayer", built on the player widget.
class VideoPlayerForm
{
public:
    // Must run before any pointer below is used; they are all null until then.
    void setupUi(QWidget* player);
    void retranslateUi(QWidget* player);

    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    VideoSurfaceWidget* surface = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnStop = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QSlider* slider = nullptr;
    QLabel* label = nullptr;
    QToolButton* btnOpen = nullptr;
};

} // namespace kvz
