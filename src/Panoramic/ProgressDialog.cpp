/*
 * Shows progress states that arrive from another thread. The callback from Observer() pushes a
 * state onto a locked queue and posts one queued call; the dialog's event loop later runs
 * ApplyNext(), which pops one state and hands it to Apply(). Each push has a pop of its own, so
 * the states appear in the order in which they were queued.
 */
#include "Panoramic/ProgressDialog.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>

CProgressDialog::CProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_text(new QLabel(this)), m_bar(new QProgressBar(this))
{
    m_text->setAlignment(Qt::AlignCenter);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    setFixedSize(302, 62);
}

std::function<void(const ProgressState&)> CProgressDialog::Observer()
{
    return [this](const ProgressState& state) {
        {
            std::lock_guard lock(m_pendingMutex);
            m_pending.push_back(state);
        }
        QMetaObject::invokeMethod(this, &CProgressDialog::ApplyNext, Qt::QueuedConnection);
    };
}

void CProgressDialog::ApplyNext()
{
    ProgressState state;
    {
        std::lock_guard lock(m_pendingMutex);
        if (m_pending.empty())
            return;
        state = std::move(m_pending.front());
        m_pending.pop_front();
    }
    // Applied after the lock is released, so the progress thread does not wait for widget work.
    Apply(state);
}

void CProgressDialog::Apply(const ProgressState& state)
{
    m_text->setText(QString::fromStdWString(state.text));
    // The range goes first because QProgressBar ignores a value outside its current range: going
    // from 0..100 to 0..200 with position 150 would otherwise lose the new position.
    m_bar->setRange(state.low, state.high);
    m_bar->setValue(state.position);
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop != state.topmost)
        setWindowFlag(Qt::WindowStaysOnTopHint, state.topmost); // hides the window; shown again below
    setVisible(state.shown);
}

QString CProgressDialog::Text() const
{
    return m_text->text();
}

int CProgressDialog::Minimum() const
{
    return m_bar->minimum();
}

int CProgressDialog::Maximum() const
{
    return m_bar->maximum();
}

int CProgressDialog::Value() const
{
    return m_bar->value();
}
