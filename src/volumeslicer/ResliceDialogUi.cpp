/*
 * Builds the reslice window's widget tree: a container with the slice view above a row of four
 * buttons and two progress bars. setupUi creates the parts from the outside in and finishes with
 * retranslateUi, which sets the captions. The widgets are deleted by their Qt parents.
 */
#include "volumeslicer/ResliceDialogUi.h"

#include "volumeslicer/ResliceSagittalDisplay.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The parent is passed explicitly because the row's layout belongs to no widget until addLayout
// near the end of setupUi, so addWidget alone would not give the button one.
QPushButton* Button(QWidget* parent, const char* name, const char* style, QHBoxLayout* layout)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setStyleSheet(style);
    layout->addWidget(button);
    return button;
}

QProgressBar* ProgressBar(QWidget* parent, const char* name, QHBoxLayout* layout)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    layout->addWidget(bar);
    return bar;
}

} // namespace

void Ui::ResliceDialog::setupUi(QWidget* dialog)
{
    // A name the caller has already set is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("ResliceDialog");
    dialog->resize(967, 617);
    dialog->setMinimumSize(400, 350);
    dialog->setMouseTracking(true);
    // The child widgets take on this black background too, unless they set their own as the
    // buttons do.
    dialog->setStyleSheet("background-color: rgb(0,0, 0);");

    verticalLayoutWidget = new QWidget(dialog);
    verticalLayoutWidget->setObjectName("verticalLayoutWidget");
    // An absolute position: the container spans 40 to 961 of the 967 pixels across, leaving 40
    // free at the left and 6 at the right and bottom.
    verticalLayoutWidget->setGeometry(40, 0, 921, 611);
    verticalLayout = new QVBoxLayout(verticalLayoutWidget);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    wSagittalImage = new ResliceSagittalDisplay(verticalLayoutWidget);
    wSagittalImage->setObjectName("wSagittalImage");
    wSagittalImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    wSagittalImage->setMinimumSize(500, 450);
    verticalLayout->addWidget(wSagittalImage);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    const char* blueButton = "background-color: rgb(0, 85, 255);\ncolor: rgb(255, 255, 255);";
    wOpenFile = Button(verticalLayoutWidget, "wOpenFile", "color: rgb(255, 255, 255);\nbackground-color: rgb(0, 85, 255);",
                       horizontalLayout);
    wPlay = Button(verticalLayoutWidget, "wPlay", blueButton, horizontalLayout);
    wClose = Button(verticalLayoutWidget, "wClose", blueButton, horizontalLayout);
    wScreenCapture = Button(verticalLayoutWidget, "wScreenCapture", blueButton, horizontalLayout);
    // Takes up spare width between the buttons and the bars.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    wProgressBarInit = ProgressBar(verticalLayoutWidget, "wProgressBarInit", horizontalLayout);
    wProgressBarImage = ProgressBar(verticalLayoutWidget, "wProgressBarImage", horizontalLayout);
    verticalLayout->addLayout(horizontalLayout);

    retranslateUi(dialog);
}

// Needs the buttons that setupUi creates. A later call also sets wPlay back to Freeze, whatever
// caption OnPlay last gave it.
void Ui::ResliceDialog::retranslateUi(QWidget*)
{
    wOpenFile->setText(QCoreApplication::translate("ResliceDialog", "Open File"));
    wPlay->setText(QCoreApplication::translate("ResliceDialog", "Freeze"));
    wClose->setText(QCoreApplication::translate("ResliceDialog", "Close View"));
    wScreenCapture->setText(QCoreApplication::translate("ResliceDialog", "Screen Capture"));
}
