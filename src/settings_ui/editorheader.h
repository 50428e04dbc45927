#pragma once

#include <QGroupBox>

class QLabel;

// The header of the set and filter editors: a frame captioned like the window, holding the
// icon and the one-line description of what the editor does this time.
class EditorHeader : public QGroupBox
{
public:
    explicit EditorHeader(QWidget *parent = nullptr);

    // Sets the window caption too: the header always repeats it.
    void setHeader(const QString &caption, const QString &description, const QString &iconPath);

private:
    QLabel *m_image;
    QLabel *m_description;
};
