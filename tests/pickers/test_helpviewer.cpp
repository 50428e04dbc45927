#include "globals.h"
#include "helpviewer.h"
#include "tempconfig.h"

#include <QDialog>
#include <QFile>
#include <QResource>
#include <QTest>
#include <QTextBrowser>

// The help viewer over the real help file built beside folvex.
class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void init() { gHelpFile = QStringLiteral(FOLVEX_HELP_FILE); }
    void cleanup()
    {
        closeHelp();
        QTRY_VERIFY(gHelpWindow.isNull());
        setHelpObserver(nullptr);
    }

    void contextOpensItsPage_data();
    void contextOpensItsPage();
    void helpFileMapsTheSameNumbers();
    void oneViewerReused();
    void linksAndPicturesWork();
    void nothingForUnknownNumberOrMissingFile_data();
    void nothingForUnknownNumberOrMissingFile();
    void viewerBelongsToTheAskingWindow();
    void observerSeesRequests();

private:
    static QTextBrowser *browser()
    {
        auto *viewer = qobject_cast<QWidget *>(gHelpWindow.data());
        return viewer ? viewer->findChild<QTextBrowser *>() : nullptr;
    }
};

void TestHelpViewer::contextOpensItsPage_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("page");
    QTest::newRow("0 default page") << 0 << "index.html";
    QTest::newRow("2 main window") << 2 << "main-window.html";
    QTest::newRow("6 main control") << 6 << "settings-main.html";
    QTest::newRow("7 sets") << 7 << "settings-sets.html";
    QTest::newRow("8 revisions") << 8 << "settings-revisions.html";
    QTest::newRow("9 filters") << 9 << "settings-filters.html";
    QTest::newRow("10 timing") << 10 << "settings-timing.html";
    QTest::newRow("11 warnings") << 11 << "settings-warnings.html";
    QTest::newRow("12 advanced") << 12 << "advanced-settings.html";
    QTest::newRow("13 startup") << 13 << "advanced-startup.html";
    QTest::newRow("14 quicksync") << 14 << "advanced-quicksync.html";
    QTest::newRow("15 event log") << 15 << "advanced-log.html";
    QTest::newRow("19 about") << 19 << "about.html";
}

void TestHelpViewer::contextOpensItsPage()
{
    QFETCH(int, number);
    QFETCH(QString, page);
    QCOMPARE(helpPageForContext(number), page);
    showHelp(nullptr, number);
    QVERIFY(gHelpWindow);
    auto *viewer = qobject_cast<QWidget *>(gHelpWindow.data());
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Folvex Help"));
    QCOMPARE(viewer->size(), QSize(800, 600));
    QCOMPARE(browser()->source().fileName(), page);
    QVERIFY(!browser()->document()->toPlainText().trimmed().isEmpty());
}

void TestHelpViewer::helpFileMapsTheSameNumbers()
{
    QVERIFY(QResource::registerResource(gHelpFile, QStringLiteral("/maptest")));
    QFile contexts(QStringLiteral(":/maptest/help/contexts.txt"));
    QVERIFY(contexts.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray &line : contexts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        ++lines;
        QCOMPARE(helpPageForContext(fields[0].toInt()), QString::fromUtf8(fields[1]));
    }
    QCOMPARE(lines, 13);
    QResource::unregisterResource(gHelpFile, QStringLiteral("/maptest"));
}

void TestHelpViewer::oneViewerReused()
{
    showHelp(nullptr, 0);
    QObject *first = gHelpWindow.data();
    showHelp(nullptr, 10);
    QCOMPARE(gHelpWindow.data(), first);
    QCOMPARE(browser()->source().fileName(), QStringLiteral("settings-timing.html"));
    int viewers = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        viewers += window->isVisible() && window->windowTitle() == QStringLiteral("Folvex Help");
    QCOMPARE(viewers, 1);
}

void TestHelpViewer::linksAndPicturesWork()
{
    showHelp(nullptr, 0);
    QTextBrowser *b = browser();
    const QUrl start = b->source();
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Tab);
    QTest::keyClick(b, Qt::Key_Return);
    QVERIFY(b->source() != start);
    QCOMPARE(b->source().scheme(), QStringLiteral("qrc"));
    QVERIFY(QFile::exists(QLatin1Char(':') + b->source().path()));
    QVERIFY(!b->document()->toPlainText().trimmed().isEmpty());

    showHelp(nullptr, 2);
    const QString html = browser()->document()->toHtml();
    const qsizetype at = html.indexOf(QStringLiteral("<img src=\""));
    QVERIFY2(at >= 0, "the main window page shows a picture");
    const QString src = html.mid(at + 10, html.indexOf(QLatin1Char('"'), at + 10) - at - 10);
    const QVariant picture = browser()->document()->resource(QTextDocument::ImageResource,
                                                             browser()->source().resolved(QUrl(src)));
    QVERIFY2(picture.isValid(), qPrintable(src));
}

void TestHelpViewer::nothingForUnknownNumberOrMissingFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    QTest::newRow("1") << QString(FOLVEX_HELP_FILE) << 1;
    QTest::newRow("16") << QString(FOLVEX_HELP_FILE) << 16;
    QTest::newRow("-1") << QString(FOLVEX_HELP_FILE) << -1;
    QTest::newRow("missing file") << "/nonexistent/folvex-help.rcc" << 0;
    QTest::newRow("not a help file") << QString(__FILE__) << 0;
}

void TestHelpViewer::nothingForUnknownNumberOrMissingFile()
{
    QFETCH(QString, file);
    QFETCH(int, number);
    gHelpFile = file;
    showHelp(nullptr, number);
    QVERIFY(gHelpWindow.isNull());
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible());
}

void TestHelpViewer::viewerBelongsToTheAskingWindow()
{
    QDialog dialog;
    dialog.show();
    showHelp(&dialog, 7);
    auto *viewer = qobject_cast<QWidget *>(gHelpWindow.data());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), &dialog);
    // Asked again from nowhere in particular, the same viewer stands on its own.
    showHelp(nullptr, 9);
    QCOMPARE(qobject_cast<QWidget *>(gHelpWindow.data()), viewer);
    QCOMPARE(viewer->parentWidget(), nullptr);
    QVERIFY(viewer->isVisible());
}

void TestHelpViewer::observerSeesRequests()
{
    gHelpFile.clear();
    QList<std::pair<QWidget *, qint32>> requests;
    setHelpObserver([&](QWidget *owner, qint32 number) { requests.append({owner, number}); });
    QWidget owner;
    showHelp(&owner, 14);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].first, &owner);
    QCOMPARE(requests[0].second, 14);
    QVERIFY(gHelpWindow.isNull());
}

QTEST_MAIN(TestHelpViewer)
#include "test_helpviewer.moc"
