/*
 * Tests the help viewer against the built help resource file named by FOLVEX_HELP_FILE. showHelp
 * with a context number opens one shared viewer, held in gHelpWindow, on the page
 * helpPageForContext gives for that number. init points gHelpFile at the file before each test,
 * and cleanup closes the viewer, waits for gHelpWindow to become null and removes any observer, so
 * each test starts without a viewer. Tests cover the number-to-page map, reuse of one viewer,
 * closing keys, links and pictures, refusal of unknown numbers and bad files, ownership, the
 * observer hook, colour contrast under light and dark palettes, and the viewer's size on screen.
 */
#include "appfont.h"
#include "darkpalette.h"
#include "globals.h"
#include "helpviewer.h"
#include "tempconfig.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// The ratio of relative luminances, reckoned here as the accessibility guidelines do.
double wcagContrast(const QColor &a, const QColor &b)
{
    // Each channel is made linear, then weighted by how bright it looks, green most. White gives
    // 1, black 0.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double c) {
            // Small values are scaled straight; the rest follow the power curve.
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a.toRgb());
    const double lb = luminance(b.toRgb());
    // The larger luminance goes on top, so the ratio runs from 1 to 21 whatever the argument
    // order: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The help viewer over the real help file built beside folvex.
class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void init() { gHelpFile = QStringLiteral(FOLVEX_HELP_FILE); }
    void cleanup()
    {
        closeHelp();
        // The viewer is deleted after events are processed, so the test waits until gHelpWindow
        // reads null.
        QTRY_VERIFY(gHelpWindow.isNull());
        setHelpObserver(nullptr);
    }

    void contextOpensItsPage_data();
    void contextOpensItsPage();
    void helpFileMapsTheSameNumbers();
    void oneViewerReused();
    void keysCloseTheViewer_data();
    void keysCloseTheViewer();
    void linksAndPicturesWork();
    void nothingForUnknownNumberOrMissingFile_data();
    void nothingForUnknownNumberOrMissingFile();
    void viewerBelongsToTheAskingWindow();
    void observerSeesRequests();
    void pagesTakeTheirColoursFromThePalette_data();
    void pagesTakeTheirColoursFromThePalette();
    void viewerStandsOnTheScreen_data();
    void viewerStandsOnTheScreen();

private:
    // The viewer's text browser, or null when no viewer is open.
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
    // Fourteen rows, the same count helpFileMapsTheSameNumbers expects in the help file's own
    // list.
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
    QTest::newRow("20 restore") << 20 << "restore.html";
}

void TestHelpViewer::contextOpensItsPage()
{
    QFETCH(int, number);
    QFETCH(QString, page);
    // The map is checked first, then that opening the number shows that page.
    QCOMPARE(helpPageForContext(number), page);
    showHelp(nullptr, number);
    QVERIFY(gHelpWindow);
    auto *viewer = qobject_cast<QWidget *>(gHelpWindow.data());
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Folvex Help"));
    // The size it is drawn for, where nine tenths of the screen's free room hold it.
    QCOMPARE(viewer->size(),
             QSize(800, 600).boundedTo(viewer->screen()->availableGeometry().size() * 9 / 10));
    QCOMPARE(browser()->source().fileName(), page);
    QVERIFY(!browser()->document()->toPlainText().trimmed().isEmpty());
}

void TestHelpViewer::helpFileMapsTheSameNumbers()
{
    // The help file is mounted under /maptest so its list can be read at
    // :/maptest/help/contexts.txt.
    QVERIFY(QResource::registerResource(gHelpFile, QStringLiteral("/maptest")));
    QFile contexts(QStringLiteral(":/maptest/help/contexts.txt"));
    QVERIFY(contexts.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray &line : contexts.readAll().split('\n')) {
        // simplified collapses runs of blanks, so a line like "7   settings-sets.html" splits into
        // two fields; blank lines and lines with other field counts are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        ++lines;
        QCOMPARE(helpPageForContext(fields[0].toInt()), QString::fromUtf8(fields[1]));
    }
    // Every mapped number in the file was checked against helpPageForContext.
    QCOMPARE(lines, 14);
    QResource::unregisterResource(gHelpFile, QStringLiteral("/maptest"));
}

void TestHelpViewer::keysCloseTheViewer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestHelpViewer::keysCloseTheViewer()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    showHelp(nullptr, 10);
    auto *viewer = qobject_cast<QWidget *>(gHelpWindow.data());
    QVERIFY(viewer);
    // Waits for the viewer to be active so the key reaches it.
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    // Wherever the focus is in it: the page has it.
    browser()->setFocus();
    QTest::keyClick(browser(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(gHelpWindow.isNull());
}

void TestHelpViewer::oneViewerReused()
{
    showHelp(nullptr, 0);
    QObject *first = gHelpWindow.data();
    showHelp(nullptr, 10);
    // The second request reuses the same viewer and moves it to the new page.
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
    // Tab moves focus to the first link on the index page, and Return follows it.
    QTest::keyClick(b, Qt::Key_Tab);
    QTest::keyClick(b, Qt::Key_Return);
    QVERIFY(b->source() != start);
    QCOMPARE(b->source().scheme(), QStringLiteral("qrc"));
    // A qrc URL's path prefixed with ':' is the resource path, so the page it landed on must
    // exist.
    QVERIFY(QFile::exists(QLatin1Char(':') + b->source().path()));
    QVERIFY(!b->document()->toPlainText().trimmed().isEmpty());

    showHelp(nullptr, 2);
    const QString html = browser()->document()->toHtml();
    const qsizetype at = html.indexOf(QStringLiteral("<img src=\""));
    QVERIFY2(at >= 0, "the main window page shows a picture");
    // Skips the ten characters of <img src=" and takes up to the next quote: from <img src="a.png"
    // it takes a.png.
    const QString src = html.mid(at + 10, html.indexOf(QLatin1Char('"'), at + 10) - at - 10);
    const QVariant picture = browser()->document()->resource(QTextDocument::ImageResource,
                                                             browser()->source().resolved(QUrl(src)));
    QVERIFY2(picture.isValid(), qPrintable(src));
}

void TestHelpViewer::nothingForUnknownNumberOrMissingFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    // 1 and 16 have no page and -1 lies outside the map; the missing path and this source file,
    // which is not a resource file, must also open nothing.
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
    // The viewer takes the asking dialog as parent while staying a window of its own.
    QCOMPARE(viewer->parentWidget(), &dialog);
    // Asked again from nowhere in particular, the same viewer stands on its own.
    showHelp(nullptr, 9);
    QCOMPARE(qobject_cast<QWidget *>(gHelpWindow.data()), viewer);
    QCOMPARE(viewer->parentWidget(), nullptr);
    QVERIFY(viewer->isVisible());
}

void TestHelpViewer::observerSeesRequests()
{
    // With no help file the observer still hears the request, owner and number, and no viewer
    // opens.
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

void TestHelpViewer::pagesTakeTheirColoursFromThePalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("highlight"); // the dark palette's, changed; empty: as it is
    QTest::newRow("light") << false << QString();
    QTest::newRow("dark") << true << QString();
    // A dark theme whose highlight is a deep blue on a mid grey ground.
    QTest::newRow("dark, deep highlight") << true << "#12608a";
}

void TestHelpViewer::pagesTakeTheirColoursFromThePalette()
{
    QFETCH(bool, dark);
    QFETCH(QString, highlight);
    const QPalette original = QApplication::palette();
    QPalette palette = dark ? darkPalette() : original;
    if (!highlight.isEmpty()) {
        palette.setColor(QPalette::Highlight, QColor(highlight));
        // For the deep highlight row the grounds are made mid grey; that row skips the lightness
        // check below but must still reach the 4.5 ratio.
        palette.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
        palette.setColor(QPalette::AlternateBase, QColor(0x47, 0x47, 0x47));
    }
    QApplication::setPalette(palette);
    // No page brings colours of its own, which would stand against some palette.
    showHelp(nullptr, 0);
    // Listed after showHelp, on which the test relies to make the pages readable under this root.
    QDirIterator pages(QStringLiteral(":/folvexhelp/help"),
                       {QStringLiteral("*.html"), QStringLiteral("*.css")});
    int pageCount = 0;
    while (pages.hasNext()) {
        QFile page(pages.next());
        QVERIFY(page.open(QIODevice::ReadOnly));
        // Any "color" in the raw text fails, background-color included.
        QVERIFY2(!page.readAll().contains("color"), qPrintable(page.fileName()));
        ++pageCount;
    }
    // More than one file, so an empty listing cannot pass.
    QVERIFY(pageCount > 1);
    // Every page, with its notes, tips and tables: each piece of text stands out from what it
    // is written on.
    for (const qint32 number : {0, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19}) {
        showHelp(nullptr, number);
        QTextBrowser *b = browser();
        QVERIFY(b);
        // With FOLVEX_WINDOW_SHOTS naming a folder, the pages are saved there to look at.
        if (const QString folder = qEnvironmentVariable("FOLVEX_WINDOW_SHOTS"); !folder.isEmpty())
            b->window()->grab().save(
                QStringLiteral("%1/help-%2-%3.png").arg(folder, dark ? "dark" : "light").arg(number));
        // The browser's Base colour is the ground wherever a block sets none.
        const QColor base = b->palette().color(QPalette::Base);
        for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next()) {
            QBrush blockBackground = block.blockFormat().background();
            // A table's cells carry their ground themselves.
            if (const auto *table = qobject_cast<QTextTable *>(QTextCursor(block).currentTable()))
                if (const QBrush cell = table->cellAt(block.position()).format().background();
                    cell.style() != Qt::NoBrush)
                    blockBackground = cell;
            // The ground is the cell's colour, else the block's, else Base.
            const QColor ground = blockBackground.style() == Qt::NoBrush ? base : blockBackground.color();
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                // Text with no colour of its own is drawn in the palette's Text colour.
                const QColor text = format.foreground().style() == Qt::NoBrush
                                        ? b->palette().color(QPalette::Text)
                                        : format.foreground().color();
                // Lightness runs 0 to 255: black on white differs by 255, and a gap under 90
                // fails, except in the deep highlight row.
                QVERIFY2(
                    qAbs(text.lightness() - ground.lightness()) >= 90 || highlight.size() > 0,
                    qPrintable(QStringLiteral("page %1: \"%2\" in %3 on %4")
                                   .arg(number)
                                   .arg(fragment.fragment().text().left(30), text.name(), ground.name())));
                // The ratio people with weaker sight need to read ordinary text.
                QVERIFY2(
                    wcagContrast(text, ground) >= 4.5,
                    qPrintable(QStringLiteral("page %1: \"%2\" in %3 on %4")
                                   .arg(number)
                                   .arg(fragment.fragment().text().left(30), text.name(), ground.name())));
            }
        }
    }
    QApplication::setPalette(original);
}

void TestHelpViewer::viewerStandsOnTheScreen_data()
{
    // The rows give the "points" column fetched below.
    addFontSizeRows();
}

// However large the font, the viewer opens inside the screen's free room: its scroll bar and
// its frame stay in sight.
void TestHelpViewer::viewerStandsOnTheScreen()
{
    QFETCH(int, points);
    // Lives to the end of the test, through showHelp and the size checks.
    const AppFont appFont(points);
    showHelp(nullptr, 0);
    auto *viewer = qobject_cast<QWidget *>(gHelpWindow.data());
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // The free room leaves out the parts of the screen taken by panels and task bars.
    const QRect room = viewer->screen()->availableGeometry();
    QVERIFY2(viewer->width() <= room.width() && viewer->height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(viewer->width())
                            .arg(viewer->height())
                            .arg(room.width())
                            .arg(room.height())));
}

QTEST_MAIN(TestHelpViewer)
#include "test_helpviewer.moc"
