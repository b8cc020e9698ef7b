/*
 * Builds the player's widget tree in code: the picture on top, and below it a row with play, stop,
 * the slider above the time label, and open. setupUi creates everything and ends with
 * retranslateUi, which sets the texts and can be run again later. The player widget becomes the
 * parent of the created widgets, so they die with it and the form only points at them.
 */
#include "screendvr/VideoPlayerForm.h"

#include "screendvr/VideoSurfaceWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvz {
namespace {

// Equal minimum and maximum sizes fix the button at 47x47, which leaves a margin around the 40x40
// icon. The player owns the button through its parent link.
QToolButton* makeButton(QWidget* player, const char* name, const char* icon)
{
    auto* button = new QToolButton(player);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(QSize(47, 47));
    button->setMaximumSize(QSize(47, 47));
    QIcon normal;
    normal.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(normal);
    button->setIconSize(QSize(40, 40));
    return button;
}

} // namespace

void VideoPlayerForm::setupUi(QWidget* player)
{
    // A name already given by the caller is kept, so style rules that select by it go on matching.
    if (player->objectName().isEmpty())
        player->setObjectName(QStringLiteral("VideoPlayer"));
    player->resize(581, 421);
    // Constructed with the player as parent, the grid becomes its top layout. The inner layouts
    // start without a parent and are adopted by addLayout.
    gridLayout = new QGridLayout(player);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    surface = new VideoSurfaceWidget(player);
    surface->setObjectName(QStringLiteral("surface"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    // The button row has no stretch of its own, so extra height goes to the picture.
    policy.setVerticalStretch(10);
    policy.setHeightForWidth(surface->sizePolicy().hasHeightForWidth());
    surface->setSizePolicy(policy);
    verticalLayout->addWidget(surface);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btnPlay = makeButton(player, "btnPlay", ":/res/button_play.png");
    horizontalLayout->addWidget(btnPlay);
    btnStop = makeButton(player, "btnStop", ":/res/button_stop.png");
    horizontalLayout->addWidget(btnStop);
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    slider = new QSlider(player);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setOrientation(Qt::Horizontal);
    verticalLayout_2->addWidget(slider);
    label = new QLabel(player);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout_2->addWidget(label);
    horizontalLayout->addLayout(verticalLayout_2);
    btnOpen = makeButton(player, "btnOpen", ":/res/open.png");
    horizontalLayout->addWidget(btnOpen);
    verticalLayout->addLayout(horizontalLayout);
    gridLayout->addLayout(verticalLayout, 0, 0, 1, 1);
    retranslateUi(player);
}

// Needs setupUi to have run, since it uses the pointers unchecked. The dots are not drawn while a
// tool button shows only its icon, which is Qt's default style.
void VideoPlayerForm::retranslateUi(QWidget* player)
{
    player->setWindowTitle(QCoreApplication::translate("VideoPlayer", "Form"));
    btnPlay->setText(QCoreApplication::translate("VideoPlayer", "..."));
    btnStop->setText(QCoreApplication::translate("VideoPlayer", "..."));
    // Also wipes a time already shown; the next position update writes it again.
    label->setText(QString());
    btnOpen->setText(QCoreApplication::translate("VideoPlayer", "..."));
}

} // namespace kvz
