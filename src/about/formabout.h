#pragma once

#include <QDialog>
#include <QStringList>

class ClickableImage;
class QLabel;
class QPushButton;
class QTimer;

// The About box: title, version, the maker's two links, and the notices scrolling slowly
// upwards behind the header band, starting again from below once they have passed.
class formAbout : public QDialog
{
    Q_OBJECT
public:
    explicit formAbout(QWidget *parent = nullptr);

    // The notices broken into the lines the display shows; the last element is empty.
    const QStringList &aboutLines() const { return m_aboutLines; }
    // One tick of the scroll: the text moves up one pixel, and once its bottom edge has
    // reached the top of the display it starts again below it.
    void scrollStep();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildHeader();
    void buildNotices();
    void openWebsite();
    void openMail();

    QWidget *m_picture1 = nullptr;
    QWidget *m_picture2 = nullptr;
    QLabel *m_lblAbout = nullptr;
    QLabel *m_lblVersion = nullptr;
    ClickableImage *m_imgWebsite = nullptr;
    ClickableImage *m_imgMail = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QTimer *m_timer1 = nullptr;
    QStringList m_aboutLines;
};
