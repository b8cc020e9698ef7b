/*
 * A frameless Qt widget paints the bubble and its stem as one outline, and labels inside it hold
 * the icon, title and text. The setters store their values at once, while size and position are
 * worked out in place(), which runs on activation and on anchor moves while active. The stem's tip
 * is a fixed offset from the widget's corner, so place() and stemPoint() convert between anchor
 * and widget position with the same constant.
 */
#include "platform/gui/BalloonTipWindow.h"

#include "platform/gui/SystemIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The stem rises this far above the bubble, with its tip this far in from
// the bubble's left edge.
constexpr int kStemHeight = 14;
constexpr int kStemInset = 20;
constexpr int kRadius = 8;

class BalloonWidget : public QWidget {
public:
    BalloonWidget()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        // The top margin is 14 + 8 = 22 pixels, which keeps the labels below the stem.
        layout->setContentsMargins(10, kStemHeight + 8, 10, 8);
        auto* header = new QHBoxLayout;
        header->addWidget(&m_icon);
        header->addWidget(&m_title, 1);
        layout->addLayout(header);
        layout->addWidget(&m_text);
        QFont bold = m_title.font();
        bold.setBold(true);
        m_title.setFont(bold);
        m_text.setWordWrap(true);
        m_text.setTextFormat(Qt::PlainText);
        m_title.setTextFormat(Qt::PlainText);
    }

    // As members the labels are destroyed before the QWidget base and leave its child list then,
    // so the base does not try to delete them.
    QLabel m_icon;
    QLabel m_title;
    QLabel m_text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the one-pixel outline on pixels and keeps it inside the
        // widget.
        path.addRoundedRect(QRectF(0.5, kStemHeight + 0.5, width() - 1, height() - kStemHeight - 1), kRadius, kRadius);
        QPainterPath stem;
        stem.moveTo(kStemInset, 0);
        // The stem is the triangle (20, 0), (20, 15), (34, 15). It reaches just past the bubble's
        // top edge at 14.5, so the two shapes overlap and unite into one outline with no line
        // between them.
        stem.lineTo(kStemInset, kStemHeight + 1);
        stem.lineTo(kStemInset + kStemHeight, kStemHeight + 1);
        stem.closeSubpath();
        path = path.united(stem);
        painter.setPen(QColor(0x76, 0x76, 0x76));
        painter.setBrush(QColor(0xFF, 0xFF, 0xE1));
        painter.drawPath(path);
    }
};

} // namespace

struct BalloonTipWindow::Impl {
    BalloonWidget widget;
    int maxWidth = 0;
    int icon = 0;
    POINT anchor{0, 0};
    bool active = false;
    std::size_t shown = 0;

    void place()
    {
        // The width limit has to be set before adjustSize, because wrapping decides the height.
        // Zero or a negative width means no limit.
        widget.m_text.setMaximumWidth(maxWidth > 0 ? maxWidth : QWIDGETSIZE_MAX);
        widget.adjustSize();
        // The tip, not the corner, lands on the anchor: an anchor of (300, 200) puts the widget at
        // (280, 200).
        widget.move(anchor.x - kStemInset, anchor.y);
    }
};

BalloonTipWindow::BalloonTipWindow() : m_impl(std::make_unique<Impl>()) {}

BalloonTipWindow::~BalloonTipWindow() = default;

void BalloonTipWindow::setMaxTipWidth(int pixels)
{
    // Only stored; it reaches the label at the next place().
    m_impl->maxWidth = pixels;
}

void BalloonTipWindow::setText(const std::wstring& text)
{
    m_impl->widget.m_text.setText(QString::fromStdWString(text));
}

void BalloonTipWindow::setTitle(int icon, const std::wstring& title)
{
    // This check also keeps the icon a valid index into kinds below. Slot 0 there is a filler, as
    // None returns before the lookup.
    m_impl->icon = icon >= None && icon <= Error ? icon : None;
    m_impl->widget.m_title.setText(QString::fromStdWString(title));
    const platform::gui::SystemIcon kinds[] = {platform::gui::SystemIcon::Information,
                                               platform::gui::SystemIcon::Information,
                                               platform::gui::SystemIcon::Warning, platform::gui::SystemIcon::Error};
    QLabel& label = m_impl->widget.m_icon;
    if (m_impl->icon == None) {
        label.clear();
        label.hide();
        return;
    }
    const int size = label.style()->pixelMetric(QStyle::PM_SmallIconSize);
    label.setPixmap(QPixmap::fromImage(platform::gui::systemIcon(kinds[m_impl->icon], size)));
    label.show();
}

void BalloonTipWindow::trackPosition(POINT anchor)
{
    // While inactive the anchor is only remembered, and trackActivate(true) places the balloon
    // there.
    m_impl->anchor = anchor;
    if (m_impl->active)
        m_impl->place();
}

void BalloonTipWindow::trackActivate(bool active)
{
    m_impl->active = active;
    if (!active) {
        m_impl->widget.hide();
        return;
    }
    // Each activation counts, including one while the balloon is already up.
    ++m_impl->shown;
    m_impl->place();
    m_impl->widget.show();
    m_impl->widget.raise();
}

bool BalloonTipWindow::isActive() const
{
    return m_impl->active;
}

std::wstring BalloonTipWindow::text() const
{
    return m_impl->widget.m_text.text().toStdWString();
}

std::wstring BalloonTipWindow::title() const
{
    return m_impl->widget.m_title.text().toStdWString();
}

int BalloonTipWindow::icon() const
{
    return m_impl->icon;
}

POINT BalloonTipWindow::stemPoint() const
{
    // Taken from the widget's real position, undoing the shift in place(): a widget at x 280 gives
    // 300. Before the first placing it does not reflect the anchor.
    const QPoint at = m_impl->widget.pos();
    return POINT{at.x() + kStemInset, at.y()};
}

int BalloonTipWindow::lineCount() const
{
    const QLabel& label = m_impl->widget.m_text;
    const QFontMetrics metrics(label.font());
    const int width = m_impl->maxWidth > 0 ? m_impl->maxWidth : QWIDGETSIZE_MAX;
    // The rectangle is tall enough that only the width restricts the layout. A text 45 pixels high
    // at a line spacing of 15 counts as 3 lines.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, label.text());
    // The inner max prevents a division by zero; the outer one makes an empty text count as one
    // line.
    return std::max(1, bounds.height() / std::max(1, metrics.lineSpacing()));
}

std::size_t BalloonTipWindow::shownCount() const
{
    return m_impl->shown;
}

QWidget* BalloonTipWindow::widget() const
{
    return &m_impl->widget;
}
