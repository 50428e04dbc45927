/*
 * Lays a button over the top edge of a frame widget: the frame is pushed down by half the button's
 * height, the button stands 10 pixels in from the left, and a mask cuts the frame away under the
 * button with 3 more pixels on each side. The size hints add that overhang and make room for the
 * title's width.
 */
#include "titledframe.h"

#include <QAbstractButton>

namespace {
constexpr int kTitleIndent = 10;
constexpr int kTitleGap = 3;
} // namespace

TitledFrame::TitledFrame(QAbstractButton *title, QWidget *frame, QWidget *parent)
    : QWidget(parent), m_title(title), m_frame(frame)
{
    // Both become children here; raising the title afterwards keeps it drawn above the frame.
    m_frame->setParent(this);
    m_title->setParent(this);
    // The frame's contents move down by the overhang, so its children never slide under the title.
    m_frame->setContentsMargins(0, titleOverhang(), 0, 0);
    m_title->raise();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TitledFrame::titleOverhang() const
{
    return m_title->sizeHint().height() / 2;
}

QSize TitledFrame::withTitle(QSize frameSize) const
{
    const QSize title = m_title->sizeHint();
    // A frame of 200 by 100 with a title of 90 by 20 gives max(200, 110) by 100 plus 10: 200 by
    // 110.
    return {qMax(frameSize.width(), title.width() + 2 * kTitleIndent), frameSize.height() + titleOverhang()};
}

QSize TitledFrame::sizeHint() const
{
    return withTitle(m_frame->sizeHint());
}

QSize TitledFrame::minimumSizeHint() const
{
    return withTitle(m_frame->minimumSizeHint());
}

void TitledFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int overhang = titleOverhang();
    m_frame->setGeometry(0, overhang, width(), height() - overhang);
    m_title->setGeometry(kTitleIndent, 0, m_title->sizeHint().width(), m_title->sizeHint().height());
    // The title's rectangle is moved into the frame's coordinates, which start an overhang lower,
    // and widened by the gap on each side; the mask removes that area from the frame.
    const QRect gap = m_title->geometry().translated(0, -overhang).adjusted(-kTitleGap, 0, kTitleGap, 0);
    m_frame->setMask(QRegion(m_frame->rect()) - gap);
}
