/*
 * Builds the frame shared by every settings page: a 32-pixel icon beside a word-wrapped
 * description, a sunken horizontal rule, and below them the body layout that subclasses fill
 * through body().
 */
#include "settingspage.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

SettingsPage::SettingsPage(const QString &iconPath, const QString &description, QWidget *parent)
    : QFrame(parent), m_body(new QVBoxLayout)
{
    setObjectName(QStringLiteral("frmSettings"));
    setFrameShape(QFrame::NoFrame);

    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(iconPath).pixmap(32, 32));
    // The label's size is fixed as well as the pixmap's, so the header keeps its shape even when
    // the icon yields no pixmap.
    icon->setFixedSize(32, 32);
    auto *text = new QLabel(description, this);
    text->setWordWrap(true);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addWidget(text, 1, Qt::AlignVCenter);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(rule);
    // The body takes stretch 1 and so all spare height; the header and rule keep their natural
    // heights.
    layout->addLayout(m_body, 1);
}
