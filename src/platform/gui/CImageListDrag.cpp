#include "platform/gui/CImageList.h"
#include "platform/gui/CWnd.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace {

// The one image being dragged: a window of its own above every other, so
// that it follows the pointer beyond the window it entered and over the
// windows beside it, which takes no input (the pointer's events still reach
// what lies beneath). Positions are in the entered window's client
// coordinates.
struct ImageDrag {
    QImage picture;
    POINT hotSpot{0, 0};
    POINT position{0, 0};
    QPointer<QWidget> host;
    QPointer<QLabel> shown;
    bool visible = false;
};

ImageDrag& imageDrag()
{
    static ImageDrag drag;
    return drag;
}

void placeDragLabel()
{
    ImageDrag& drag = imageDrag();
    if (!drag.shown || !drag.host)
        return;
    drag.shown->move(drag.host->mapToGlobal(QPoint(drag.position.x - drag.hotSpot.x, drag.position.y - drag.hotSpot.y)));
    drag.shown->setVisible(drag.visible);
    if (drag.visible)
        drag.shown->raise();
}

} // namespace

BOOL CImageList::BeginDrag(int index, POINT hotSpot) const
{
    const QImage* picture = image(index);
    if (!picture)
        return false;
    EndDrag();
    imageDrag().picture = *picture;
    imageDrag().hotSpot = hotSpot;
    return true;
}

BOOL CImageList::DragEnter(CWnd* window, POINT point)
{
    ImageDrag& drag = imageDrag();
    if (drag.picture.isNull() || !window || !window->widget())
        return false;
    delete drag.shown.data();
    drag.host = window->widget();
    drag.shown = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    drag.shown->setAttribute(Qt::WA_ShowWithoutActivating);
    drag.shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    drag.shown->setAttribute(Qt::WA_TranslucentBackground);
    drag.shown->setPixmap(QPixmap::fromImage(drag.picture));
    drag.shown->resize(drag.picture.size());
    drag.position = point;
    drag.visible = true;
    placeDragLabel();
    return true;
}

BOOL CImageList::DragMove(POINT point)
{
    imageDrag().position = point;
    placeDragLabel();
    return imageDrag().shown != nullptr;
}

BOOL CImageList::DragShowNolock(BOOL show)
{
    imageDrag().visible = show != 0;
    placeDragLabel();
    return true;
}

BOOL CImageList::DragLeave(CWnd*)
{
    ImageDrag& drag = imageDrag();
    delete drag.shown.data();
    drag.visible = false;
    return true;
}

void CImageList::EndDrag()
{
    DragLeave(nullptr);
    imageDrag().picture = QImage();
}

bool CImageList::IsDragShown()
{
    return imageDrag().shown && imageDrag().visible;
}

POINT CImageList::DragPosition()
{
    return imageDrag().position;
}

const QWidget* CImageList::DragImageWindow()
{
    return IsDragShown() ? imageDrag().shown.data() : nullptr;
}
