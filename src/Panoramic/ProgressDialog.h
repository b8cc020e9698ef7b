#pragma once

#include "Panoramic/ProgressState.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <mutex>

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
    // GUI thread: applies the oldest queued state.
    void ApplyNext();

    QLabel* m_text;
    QProgressBar* m_bar;
    // States on their way from the progress thread, oldest first. They pass
    // here under a standard mutex rather than inside the queued call, so the
    // thread checker sees the hand-off (Qt's event queue is invisible to it).
    std::mutex m_pendingMutex;
    std::deque<ProgressState> m_pending;
};
