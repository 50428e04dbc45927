/*
 * Checks how the splash window looks and the ways it closes. It is a frameless, always-on-top
 * 384x192 splash, centred within one pixel on the primary screen, with a 16x16 child named imgLogo
 * at (2,2) whose rectangle formSplash::logoRect() must report. A single-shot child timer named
 * Timer1 runs for 3500 ms from construction. Calling timerElapsed, or letting that timer fire,
 * hides the window. A double-click hides it only inside the logo rectangle, and showSplashWindow
 * returns a splash that deletes itself once closed.
 */
#include "formsplash.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

class TestFormSplash : public QObject
{
    Q_OBJECT
private slots:
    void isATopmostPictureInTheMiddleOfTheScreen();
    void closeTimerRunsFromCreation();
    void closesWhenTheTimerFires();
    void timerIsWhatClosesIt();
    void doubleClickOnTheLogoCloses();
    void doubleClickElsewhereDoesNothing_data();
    void doubleClickElsewhereDoesNothing();
    void shownSplashDeletesItselfOnceClosed();
};

void TestFormSplash::isATopmostPictureInTheMiddleOfTheScreen()
{
    formSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    QCOMPARE(splash.size(), QSize(384, 192));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    const QPoint offCentre =
        splash.frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    // The Manhattan length allows one pixel of rounding between the two centre calculations, and
    // the failure message prints the x,y offset.
    QVERIFY2(offCentre.manhattanLength() <= 1,
             qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

    const auto *logo = splash.findChild<QWidget *>("imgLogo");
    QVERIFY(logo);
    QCOMPARE(logo->geometry(), QRect(2, 2, 16, 16));
    // The click tests aim at logoRect(), so it must match the widget really placed on screen.
    QCOMPARE(formSplash::logoRect(), logo->geometry());
}

void TestFormSplash::closeTimerRunsFromCreation()
{
    formSplash splash;
    const auto *timer = splash.findChild<QTimer *>("Timer1");
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 3500);
}

void TestFormSplash::closesWhenTheTimerFires()
{
    formSplash splash;
    splash.show();
    splash.timerElapsed();
    QVERIFY(!splash.isVisible());
}

void TestFormSplash::timerIsWhatClosesIt()
{
    formSplash splash;
    splash.show();
    // Restarting the timer with 0 ms leaves the firing to the event loop, so the window is still
    // visible just after start and disappears only once events run.
    splash.findChild<QTimer *>("Timer1")->start(0);
    QVERIFY(splash.isVisible());
    QTRY_VERIFY(!splash.isVisible());
}

void TestFormSplash::doubleClickOnTheLogoCloses()
{
    formSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    // logoRect().center() of QRect(2,2,16,16) is (9,9), since the last column and row are 2 + 16 -
    // 1 = 17. The point is in window coordinates because the event goes to the window handle.
    QTest::mouseDClick(splash.windowHandle(), Qt::LeftButton, {}, formSplash::logoRect().center());

    QVERIFY(!splash.isVisible());
}

void TestFormSplash::doubleClickElsewhereDoesNothing_data()
{
    QTest::addColumn<QPoint>("where");
    QTest::newRow("middle of the picture") << QPoint(192, 96);
    // The logo's last column and row are 17, so 19 lies just past its right edge or just below its
    // bottom edge.
    QTest::newRow("just right of the logo") << QPoint(19, 10);
    QTest::newRow("just below the logo") << QPoint(10, 19);
}

void TestFormSplash::doubleClickElsewhereDoesNothing()
{
    QFETCH(QPoint, where);
    formSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));

    QTest::mouseDClick(splash.windowHandle(), Qt::LeftButton, {}, where);

    QVERIFY(splash.isVisible());
}

void TestFormSplash::shownSplashDeletesItselfOnceClosed()
{
    // QPointer clears itself when the widget is destroyed, so self-deletion can be observed
    // without a dangling pointer.
    QPointer<formSplash> splash = showSplashWindow();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());

    splash->timerElapsed();

    // QTRY_VERIFY keeps processing events until the pointer clears or the wait times out, so a
    // deletion delivered through the event loop is also seen.
    QTRY_VERIFY(splash.isNull());
}

QTEST_MAIN(TestFormSplash)
#include "test_formsplash.moc"
