/*
 * Gives the dialog named access to the widgets and layouts of the reslice window once setupUi has
 * built them.
 */
#pragma once

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;
class ResliceSagittalDisplay;

namespace Ui {

// The reslice window's form, built in code as the form designer would.
class ResliceDialog {
public:
    void setupUi(QWidget* dialog);
    void retranslateUi(QWidget* dialog);

    // These pointers are null until setupUi runs. The dialog's object tree owns what they point
    // to; nothing here deletes it.
    QWidget* verticalLayoutWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    ResliceSagittalDisplay* wSagittalImage = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* wOpenFile = nullptr;
    QPushButton* wPlay = nullptr;
    QPushButton* wClose = nullptr;
    QPushButton* wScreenCapture = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QProgressBar* wProgressBarInit = nullptr;
    QProgressBar* wProgressBarImage = nullptr;
};

} // namespace Ui
