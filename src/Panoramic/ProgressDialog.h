#pragma once

#include "Panoramic/ProgressState.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

// The progress window itself, on the GUI thread: a centred text line over a
// bar, without a caption. It mirrors the progress thread's state; Observer()
// hands the thread a callback that queues each state to the dialog. The
// thread must end before the dialog is destroyed.
class CProgressDialog : public QDialog {
public:
    explicit CProgressDialog(QWidget* parent = nullptr);

    // For CProgressThread: callable on any thread.
    std::function<void(const ProgressState&)> Observer();
    // GUI thread only.
    void Apply(const ProgressState& state);

    QString Text() const;
    int Minimum() const;
    int Maximum() const;
    int Value() const;

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};
