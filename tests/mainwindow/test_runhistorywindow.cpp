#include "appfont.h"
#include "clock.h"
#include "fontscale.h"
#include "formrunhistory.h"
#include "globals.h"
#include "runstate.h"
#include "tempconfig.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

// The history window after months of use: many runs, long paths, fonts of every size, and a
// window left open.
class TestRunHistoryWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void minuteRefreshKeepsThePlace();
    void firstSizeFollowsTheFont_data();
    void firstSizeFollowsTheFont();
    void longPathsKeepEveryColumnInSight_data();
    void longPathsKeepEveryColumnInSight();
    void runsShowTheirCellsWhole_data();
    void runsShowTheirCellsWhole();

private:
    // A set and 40 runs, one each hour, the last ended 31 minutes ago, each with three files
    // it could not copy.
    void keepManyRuns(const QString &source, const QString &destination);
    QTreeWidget *list(formRunHistory &window, const char *name) const
    {
        return window.findChild<QTreeWidget *>(QLatin1String(name));
    }

    const QDateTime now{QDate(2024, 3, 4), QTime(10, 0, 0)};
    std::unique_ptr<TempConfig> config;
    std::unique_ptr<MockClock> clock;
};

void TestRunHistoryWindow::init()
{
    config = std::make_unique<TempConfig>();
    clock = std::make_unique<MockClock>(now);
    setClock(clock.get());
}

void TestRunHistoryWindow::cleanup()
{
    setClock(nullptr);
    gSyncSets.clear();
    config.reset();
}

void TestRunHistoryWindow::keepManyRuns(const QString &source, const QString &destination)
{
    SyncSet set;
    set.id = 1;
    set.source = source;
    set.destination = destination;
    gSyncSets = {set};
    RunState state;
    for (int hour = 40; hour >= 1; --hour) {
        RunHistoryEntry run;
        run.start = now.addSecs(-3600 * (hour - 1) - 31 * 60 - 30);
        run.end = run.start.addSecs(30);
        run.outcome = 3;
        run.failed = 3;
        for (int file = 0; file < 3; ++file)
            run.failedFiles.append(QStringLiteral("Could not copy %1f%2 - disk full").arg(source).arg(file));
        state.addRun(run, {{source, destination, false, QStringLiteral("disk full"), {}}}, gSyncSets);
    }
    QVERIFY(!saveRunState(state).isError());
}

void TestRunHistoryWindow::minuteRefreshKeepsThePlace()
{
    keepManyRuns(QStringLiteral("/home/a/src/"), QStringLiteral("/media/b/"));
    formRunHistory window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeWidget *runs = list(window, "lstHistoryRuns");
    // The newest run ended 31 minutes ago; the user opens two runs, picks a file line of the
    // second and scrolls down.
    QCOMPARE(runs->topLevelItem(0)->text(1), QStringLiteral("31 minutes ago"));
    runs->topLevelItem(2)->setExpanded(true);
    runs->topLevelItem(20)->setExpanded(true);
    runs->setCurrentItem(runs->topLevelItem(20)->child(1));
    runs->verticalScrollBar()->setValue(runs->verticalScrollBar()->maximum() / 2);
    const int scrolled = runs->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    auto *minute = window.findChild<QTimer *>(QStringLiteral("tmrHistoryMinute"));
    QVERIFY(minute);
    QVERIFY(minute->isActive());
    QCOMPARE(minute->interval(), 60 * 1000);
    clock->advanceSeconds(60);
    QVERIFY(QMetaObject::invokeMethod(minute, "timeout"));

    QCOMPARE(runs->topLevelItem(0)->text(1), QStringLiteral("32 minutes ago"));
    QVERIFY(runs->topLevelItem(2)->isExpanded());
    QVERIFY(runs->topLevelItem(20)->isExpanded());
    QVERIFY(!runs->topLevelItem(3)->isExpanded());
    QCOMPARE(runs->currentItem(), runs->topLevelItem(20)->child(1));
    QCOMPARE(runs->verticalScrollBar()->value(), scrolled);

    // Hidden, it is not refreshed.
    window.hide();
    QVERIFY(!minute->isActive());
}

void TestRunHistoryWindow::firstSizeFollowsTheFont_data()
{
    addFontSizeRows();
}

void TestRunHistoryWindow::firstSizeFollowsTheFont()
{
    QFETCH(int, points);
    keepManyRuns(QStringLiteral("/home/a/src/"), QStringLiteral("/media/b/"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(points);
    QApplication::setFont(font);
    formRunHistory window;
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every heading of the runs fits beside the others, with room for the times they show.
    QTreeWidget *runs = list(window, "lstHistoryRuns");
    int wanted = 0;
    for (int column = 0; column < runs->columnCount(); ++column)
        wanted += runs->header()->sectionSizeHint(column);
    QVERIFY2(wanted <= runs->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(wanted).arg(runs->viewport()->width())));
    // Ten runs show without scrolling.
    QVERIFY(runs->viewport()->height() >= 10 * runs->visualItemRect(runs->topLevelItem(0)).height());
    // And it stands on the screen whole.
    const QSize room = window.screen()->availableGeometry().size();
    QVERIFY(window.width() <= room.width() && window.height() <= room.height());
}

void TestRunHistoryWindow::longPathsKeepEveryColumnInSight_data()
{
    QTest::addColumn<QString>("which"); // path is long
    QTest::newRow("source") << "source";
    QTest::newRow("destination") << "destination";
}

void TestRunHistoryWindow::longPathsKeepEveryColumnInSight()
{
    QFETCH(QString, which);
    const QString deep =
        QStringLiteral("/home/a/") + QStringLiteral("a rather long folder name/").repeated(12);
    const bool longSource = which == QLatin1String("source");
    keepManyRuns(longSource ? deep : QStringLiteral("/home/a/src/"),
                 longSource ? QStringLiteral("/media/b/") : deep);
    formRunHistory window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"lstHistorySets", "lstHistoryRuns"}) {
        QTreeWidget *tree = list(window, name);
        tree->topLevelItem(0)->setExpanded(true);
        const int last = tree->columnCount() - 1;
        // The last column begins inside the visible width: none pushed it out.
        QVERIFY2(tree->header()->sectionViewportPosition(last) + 20 < tree->viewport()->width(),
                 qPrintable(QStringLiteral("%1: %2 of %3")
                                .arg(QLatin1String(name))
                                .arg(tree->header()->sectionViewportPosition(last))
                                .arg(tree->viewport()->width())));
        QCOMPARE(tree->textElideMode(), Qt::ElideMiddle);
    }
    QTreeWidgetItem *set = list(window, "lstHistorySets")->topLevelItem(0);
    QCOMPARE(set->toolTip(longSource ? 0 : 1), deep);
}

void TestRunHistoryWindow::runsShowTheirCellsWhole_data()
{
    addFontSizeRows();
}

// In a window wide enough, no cell of a run is cut to "...": the first column's time keeps its
// width beside the branch that opens the run onto its files.
void TestRunHistoryWindow::runsShowTheirCellsWhole()
{
    QFETCH(int, points);
    keepManyRuns(QStringLiteral("/home/a/src/"), QStringLiteral("/media/b/"));
    const AppFont appFont(points);
    formRunHistory window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(FontScale(&window).x(1400), window.height());
    QTreeWidget *runs = list(window, "lstHistoryRuns");
    QTRY_VERIFY(runs->viewport()->width() >= FontScale(&window).x(1300));
    // The room a cell's text needs beside it, as the list's tooltips for cut cells reckon it.
    const int padding = 2 * (runs->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, runs) + 1);
    for (int row = 0; row < runs->topLevelItemCount(); ++row) {
        QTreeWidgetItem *run = runs->topLevelItem(row);
        for (int column = 0; column < runs->columnCount(); ++column) {
            const QRect cell = runs->visualRect(runs->indexFromItem(run, column));
            const int needed = runs->fontMetrics().horizontalAdvance(run->text(column)) + padding;
            QVERIFY2(needed <= cell.width(),
                     qPrintable(QStringLiteral("row %1, column %2: \"%3\" needs %4 of %5 px")
                                    .arg(row)
                                    .arg(column)
                                    .arg(run->text(column))
                                    .arg(needed)
                                    .arg(cell.width())));
        }
    }
}

QTEST_MAIN(TestRunHistoryWindow)
#include "test_runhistorywindow.moc"
