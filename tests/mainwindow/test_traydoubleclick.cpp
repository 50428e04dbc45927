/*
 * Feeds TrayDoubleClick timed sequences of tray activations and checks, one by one, which
 * activation completes a double-click, with a 400 ms limit between clicks. The rows cover both
 * ways a tray reports a double-click: a Trigger followed by a DoubleClick, or two plain Triggers.
 */
#include "traydoubleclick.h"

#include <QTest>

using Reason = QSystemTrayIcon::ActivationReason;

// One activation as the tray reports it: the reason and when, in milliseconds.
struct Activation {
    Reason reason;
    qint64 msecs;
};
Q_DECLARE_METATYPE(QList<Activation>)

class TestTrayDoubleClick : public QObject
{
    Q_OBJECT
private slots:
    void doubleClicks_data();
    void doubleClicks();
};

void TestTrayDoubleClick::doubleClicks_data()
{
    QTest::addColumn<QList<Activation>>("activations");
    QTest::addColumn<QList<bool>>("acted");
    const Reason click = QSystemTrayIcon::Trigger;
    const Reason dbl = QSystemTrayIcon::DoubleClick;
    const Reason context = QSystemTrayIcon::Context;

    QTest::newRow("single click does nothing") << QList<Activation>{{click, 0}} << QList<bool>{false};
    QTest::newRow("X11: click then double-click")
        << QList<Activation>{{click, 0}, {dbl, 150}} << QList<bool>{false, true};
    // The second click already completes the gesture at 150 ms, so the DoubleClick that follows at
    // the same moment must not act again.
    QTest::newRow("X11: both clicks and the double-click act once")
        << QList<Activation>{{click, 0}, {click, 150}, {dbl, 150}} << QList<bool>{false, true, false};
    QTest::newRow("StatusNotifierItem: two clicks")
        << QList<Activation>{{click, 0}, {click, 300}} << QList<bool>{false, true};
    // Clicks 401 ms apart are one millisecond past the 400 ms limit, so neither acts, while the
    // 300 ms pair above is within it.
    QTest::newRow("two clicks too far apart")
        << QList<Activation>{{click, 0}, {click, 401}} << QList<bool>{false, false};
    QTest::newRow("a third quick click is part of the same gesture")
        << QList<Activation>{{click, 0}, {click, 100}, {click, 200}} << QList<bool>{false, true, false};
    QTest::newRow("two double-clicks in a row act twice")
        << QList<Activation>{{click, 0}, {dbl, 100}, {click, 1000}, {dbl, 1100}}
        << QList<bool>{false, true, false, true};
    // A Context activation at 50 ms does not break the pair: the click at 100 ms still completes
    // it.
    QTest::newRow("right click between clicks")
        << QList<Activation>{{click, 0}, {context, 50}, {click, 100}} << QList<bool>{false, false, true};
}

void TestTrayDoubleClick::doubleClicks()
{
    QFETCH(QList<Activation>, activations);
    QFETCH(QList<bool>, acted);
    TrayDoubleClick detector;
    for (int i = 0; i < activations.size(); ++i) {
        const bool result = detector.completesDoubleClick(activations[i].reason, activations[i].msecs, 400);
        QVERIFY2(result == acted[i], qPrintable(QStringLiteral("activation %1").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestTrayDoubleClick)
#include "test_traydoubleclick.moc"
