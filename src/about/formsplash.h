#pragma once

#include <QSvgRenderer>
#include <QWidget>

class ClickableImage;
class QTimer;

// The picture that greets the user while the program starts: on top of every other window,
// centred on the screen, gone after three and a half seconds or at a double-click on its
// small logo.
class formSplash : public QWidget
{
    Q_OBJECT
public:
    static constexpr int closeDelayMs = 3500;

    explicit formSplash(QWidget *parent = nullptr);

    // The small logo's place in the window: a double-click there closes the splash.
    static QRect logoRect() { return QRect(2, 2, 16, 16); }

    // What the close timer does when it fires.
    void timerElapsed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_picture;
    ClickableImage *m_imgLogo = nullptr;
    QTimer *m_timer1 = nullptr;
};

// Creates the splash and shows it without waiting for it; it deletes itself once closed.
formSplash *showSplashWindow();
