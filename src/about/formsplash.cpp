/*
 * A frameless splash window kept above other windows. It paints an SVG scaled to its whole area,
 * carries a small logo whose double-click closes it, and has a single-shot timer that closes it
 * after closeDelayMs. showSplashWindow sets it to delete itself on close, so either way of closing
 * also frees it.
 */
#include "formsplash.h"

#include "clickableimage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
constexpr QSize splashSize(384, 192);
}

formSplash::formSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(QStringLiteral(":/icons/splash.svg"))
{
    setObjectName(QStringLiteral("formSplash"));
    setWindowTitle(QStringLiteral("Folvex"));
    setFixedSize(splashSize);

    m_imgLogo = new ClickableImage(this);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setPicture(QStringLiteral(":/icons/tray-normal.svg"), logoRect().size());
    m_imgLogo->move(logoRect().topLeft());
    connect(m_imgLogo, &ClickableImage::doubleClicked, this, &QWidget::close);

    // Centred on the primary screen; with no screen, the window keeps its default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(closeDelayMs);
    connect(m_timer1, &QTimer::timeout, this, &formSplash::timerElapsed);
    m_timer1->start();
}

void formSplash::timerElapsed()
{
    close();
}

void formSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The renderer, loaded once in the constructor, draws the picture scaled to the window at each
    // paint.
    m_picture.render(&painter, QRectF(rect()));
}

formSplash *showSplashWindow()
{
    auto *splash = new formSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return splash;
}
