/*
 * Builds the editors' header frame, a fixed 32 by 32 icon beside a word-wrapped description that
 * takes all remaining width, and fills icon, description, frame title and window caption in one
 * call.
 */
#include "editorheader.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

EditorHeader::EditorHeader(QWidget *parent)
    : QGroupBox(parent), m_image(new QLabel(this)), m_description(new QLabel(this))
{
    setObjectName(QStringLiteral("Frame1"));
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedSize(32, 32);
    m_description->setObjectName(QStringLiteral("Label1"));
    m_description->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(m_image);
    layout->addWidget(m_description, 1);
}

void EditorHeader::setHeader(const QString &caption, const QString &description, const QString &iconPath)
{
    // window() is the top-level widget the header sits in, so the caption lands on the editor
    // itself.
    window()->setWindowTitle(caption);
    setTitle(caption);
    m_description->setText(description);
    // Rendered at 32 by 32 to fit the label's fixed size; the path is also stored on the label as
    // its iconPath property.
    m_image->setPixmap(QIcon(iconPath).pixmap(32, 32));
    m_image->setProperty("iconPath", iconPath);
}
