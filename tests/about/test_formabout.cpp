/*
 * QtTest suite for the About dialog and its helpers: version label formatting, the notice text and
 * its breaking into display lines, the one-pixel scroll and its timer, the header band over the
 * text, closing by keys or button, F1 help, the two link images and the window's title-bar
 * buttons. init gives each test a fresh TempConfig and a help observer that records the help
 * numbers asked for; cleanup takes the observer away before deleting the config.
 */
#include "abouttext.h"
#include "clickableimage.h"
#include "formabout.h"
#include "helpviewer.h"
#include "makeraddresses.h"
#include "tempconfig.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Receives the addresses the About box asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The slot's name matches the "open" passed to QDesktopServices::setUrlHandler, which calls it
    // by name.
    void open(const QUrl &url) { opened.append(url); }
};

class TestFormAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void versionText_data();
    void versionText();
    void versionLabelShowsTheProjectVersion();
    void noticeTextHasNineParagraphs();
    void displayLinesFitAndKeepEveryCharacter_data();
    void displayLinesFitAndKeepEveryCharacter();
    void displayLinesKeepHardBreaks();
    void textStartsBelowTheDisplay();
    void scrollStepMovesOnePixelAndWraps();
    void headerBandCoversTheText();
    void timerScrollsEvery75ms();
    void closes_data();
    void closes();
    void f1OpensContext19_data();
    void f1OpensContext19();
    void linksOpenTheMakersAddresses_data();
    void linksOpenTheMakersAddresses();
    void offersNoCloseCommand();

private:
    QList<qint32> m_helpRequests;
    TempConfig *m_config = nullptr;
};

void TestFormAbout::init()
{
    m_config = new TempConfig;
    m_helpRequests.clear();
    // Cleared per test so the F1 test can compare the whole list to exactly one request.
    setHelpObserver([this](QWidget *, qint32 number) { m_helpRequests.append(number); });
}

void TestFormAbout::cleanup()
{
    setHelpObserver(nullptr);
    delete m_config;
    m_config = nullptr;
}

void TestFormAbout::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("text");
    // Minor is padded to two digits and revision to four: 1, 0, 216 gives "1.00.0216"; the last
    // row shows wider numbers are kept whole, not cut.
    QTest::newRow("1.0.216") << 1 << 0 << 216 << "1.00.0216";
    QTest::newRow("2.1.7") << 2 << 1 << 7 << "2.01.0007";
    QTest::newRow("all zero") << 0 << 0 << 0 << "0.00.0000";
    QTest::newRow("wider than the padding") << 12 << 345 << 67890 << "12.345.67890";
}

void TestFormAbout::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, text);
    QCOMPARE(versionLabelText(major, minor, revision), text);
}

void TestFormAbout::versionLabelShowsTheProjectVersion()
{
    formAbout box;
    const auto *label = box.findChild<QLabel *>("lblVersion");
    QVERIFY(label);
    QCOMPARE(label->text(),
             versionLabelText(FOLVEX_VERSION_MAJOR, FOLVEX_VERSION_MINOR, FOLVEX_VERSION_PATCH));
    // Checks that the padding holds for the version actually built in, whatever its numbers.
    QVERIFY(QRegularExpression("^\\d+\\.\\d{2,}\\.\\d{4,}$").match(label->text()).hasMatch());
}

void TestFormAbout::noticeTextHasNineParagraphs()
{
    const QString text = aboutNoticeText();
    QVERIFY(text.endsWith("\r\n"));
    // The text ends with a CRLF; dropping it lets a blank line (two CRLFs) split paragraphs, the
    // last three of which are empty trailing lines.
    const QStringList paragraphs = text.chopped(2).split("\r\n\r\n");
    QCOMPARE(paragraphs.size(), 9);
    QVERIFY(paragraphs[0].contains(QString::fromUtf8("Copyright \u00a9 2026 Harbelin")));
    QVERIFY(paragraphs[1].contains("Copyright"));
    QVERIFY(paragraphs[2].contains("international treaties"));
    QVERIFY(paragraphs[3].contains("reverse engineer"));
    QVERIFY(paragraphs[4].startsWith("DISCLAIMER OF WARRANTY - "));
    QVERIFY(paragraphs[5].startsWith("LIMITATION OF LIABILITY - "));
    // The first six paragraphs carry no hard break inside, so wrapping them is left to the
    // display.
    for (int i = 0; i < 6; ++i)
        QVERIFY2(!paragraphs[i].contains("\r\n"), qPrintable(QString::number(i)));
    QCOMPARE(paragraphs.mid(6), (QStringList{"", "", ""}));
}

void TestFormAbout::displayLinesFitAndKeepEveryCharacter_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("box width") << 400;
    QTest::newRow("narrow") << 120;
}

void TestFormAbout::displayLinesFitAndKeepEveryCharacter()
{
    QFETCH(int, width);
    const QFont font;
    const QFontMetrics metrics(font);
    const QString text = aboutNoticeText();

    const QStringList lines = breakIntoDisplayLines(text, font, width);

    // More lines than paragraphs shows wrapping took place; the empty last line comes from the
    // trailing CRLF.
    QVERIFY(lines.size() > 9);
    QCOMPARE(lines.last(), QString());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    const QRegularExpression space("\\s");
    // Whitespace is removed from both sides because breaking may drop spaces and CRLFs; every
    // other character must survive in order.
    QCOMPARE(lines.join(QString()).remove(space), QString(text).remove(space));
}

void TestFormAbout::displayLinesKeepHardBreaks()
{
    const QFont font;
    // Each CRLF ends a line: the blank line stays as an empty entry and the trailing break yields
    // a final empty line.
    QCOMPARE(breakIntoDisplayLines("one\r\n\r\ntwo\r\n", font, 400), (QStringList{"one", "", "two", ""}));
    // A word wider than the box breaks inside the word rather than running out of sight.
    const QStringList pieces = breakIntoDisplayLines(QString(60, 'W'), font, 100);
    QVERIFY(pieces.size() > 1);
    QCOMPARE(pieces.join(QString()), QString(60, 'W'));
}

void TestFormAbout::textStartsBelowTheDisplay()
{
    formAbout box;
    const auto *picture1 = box.findChild<QWidget *>("Picture1");
    const auto *text = box.findChild<QLabel *>("lblAbout");
    QVERIFY(picture1 && text);

    QCOMPARE(box.aboutLines().last(), QString());
    QCOMPARE(text->text(), box.aboutLines().join('\n'));
    // The trailing empty line adds no height: N lines joined by newlines are sized as N-1 lines of
    // the display's line spacing.
    QCOMPARE(text->height(), QFontMetrics(picture1->font()).lineSpacing() * int(box.aboutLines().size() - 1));
    // The text starts just below the display's bottom edge, hidden, with an 8-pixel margin on each
    // side.
    QCOMPARE(text->geometry().topLeft(), QPoint(8, picture1->height()));
    QCOMPARE(text->width(), picture1->width() - 16);
}

void TestFormAbout::scrollStepMovesOnePixelAndWraps()
{
    formAbout box;
    const auto *picture1 = box.findChild<QWidget *>("Picture1");
    const auto *text = box.findChild<QLabel *>("lblAbout");
    const int start = picture1->height();

    box.scrollStep();
    QCOMPARE(text->y(), start - 1);

    // Down to the last position at which the text's bottom line still shows.
    const int stepsToLastVisible = start + text->height() - 2;
    for (int i = 0; i < stepsToLastVisible; ++i)
        box.scrollStep();
    QCOMPARE(text->y(), -text->height() + 1);

    box.scrollStep();
    QCOMPARE(text->y(), start);
    box.scrollStep();
    QCOMPARE(text->y(), start - 1);
    QCOMPARE(text->x(), 8);
}

void TestFormAbout::headerBandCoversTheText()
{
    formAbout box;
    auto *picture1 = box.findChild<QWidget *>("Picture1");
    const auto *picture2 = box.findChild<QWidget *>("Picture2");
    const auto *text = box.findChild<QLabel *>("lblAbout");
    // Scrolls until the text's top reaches the display's top so that it lies under the header
    // band.
    while (text->y() > 0)
        box.scrollStep();

    // One point 4 pixels inside the header band and one 20 pixels below it, both within the text,
    // show that the header is stacked above the text.
    const QPoint inHeader(picture1->width() / 2, picture2->height() - 4);
    const QPoint belowHeader(picture1->width() / 2, picture2->height() + 20);
    QVERIFY(text->geometry().contains(inHeader) && text->geometry().contains(belowHeader));
    QWidget *atHeader = picture1->childAt(inHeader);
    QVERIFY(atHeader == picture2 || picture2->isAncestorOf(atHeader));
    QCOMPARE(picture1->childAt(belowHeader), text);
}

void TestFormAbout::timerScrollsEvery75ms()
{
    formAbout box;
    auto *timer = box.findChild<QTimer *>("Timer1");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 75);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());

    // The timer is what drives the scroll.
    const auto *text = box.findChild<QLabel *>("lblAbout");
    const int start = text->y();
    // An interval of 0 makes the timer fire on the next pass of the event loop, which QTRY_VERIFY
    // keeps spinning until the text has moved.
    timer->setInterval(0);
    QTRY_VERIFY(text->y() < start);

    // Closing the box must stop the scroll timer.
    box.accept();
    QVERIFY(!timer->isActive());
}

void TestFormAbout::closes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    // A key of 0 stands for clicking the OK button instead of pressing a key.
    QTest::newRow("OK button") << 0 << int(QDialog::Accepted);
}

void TestFormAbout::closes()
{
    QFETCH(int, key);
    QFETCH(int, result);
    formAbout box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *ok = box.findChild<QPushButton *>("cmdOK");
    QCOMPARE(ok->text(), QString("OK"));

    if (key)
        QTest::keyClick(&box, Qt::Key(key));
    else
        QTest::mouseClick(ok, Qt::LeftButton);

    // Enter and keypad Enter accept, Escape rejects; either way the box is hidden.
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), result);
}

void TestFormAbout::f1OpensContext19_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the box") << "formAbout";
    QTest::newRow("the OK button") << "cmdOK";
}

void TestFormAbout::f1OpensContext19()
{
    QFETCH(QString, target);
    formAbout box;
    box.show();
    // A target equal to the box's own object name sends F1 to the box itself, otherwise to the
    // named child.
    QWidget *receiver = target == box.objectName() ? &box : box.findChild<QWidget *>(target);
    QVERIFY(receiver);

    QTest::keyClick(receiver, Qt::Key_F1);

    // Exactly one help request, for context 19, and the box stays open.
    QCOMPARE(m_helpRequests, QList<qint32>{19});
    QVERIFY(box.isVisible());
}

void TestFormAbout::linksOpenTheMakersAddresses_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("tip");
    QTest::newRow("website") << "imgWebsite"
                             << "https" << QUrl(MakerAddress::website) << " Visit our website ";
    QTest::newRow("e-mail") << "imgMail"
                            << "mailto" << QUrl(QString("mailto:") + MakerAddress::mail)
                            << " Send us e-mail ";
}

void TestFormAbout::linksOpenTheMakersAddresses()
{
    QFETCH(QString, image);
    QFETCH(QString, scheme);
    QFETCH(QUrl, url);
    QFETCH(QString, tip);
    UrlRecorder recorder;
    // The scheme's handler is taken away right after the click, before the local recorder is
    // destroyed at the end of the test.
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    formAbout box;
    box.show();
    auto *link = box.findChild<ClickableImage *>(image);
    QVERIFY(link);
    QCOMPARE(link->toolTip(), tip);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(scheme);

    // One click opens exactly one address, and the box stays open afterwards.
    QCOMPARE(recorder.opened, QList<QUrl>{url});
    QVERIFY(box.isVisible());
}

void TestFormAbout::offersNoCloseCommand()
{
    formAbout box;
    QCOMPARE(box.windowTitle(), QString("About Folvex"));
    // No close, minimize or maximize buttons in the title bar; OK as default button makes Enter
    // accept.
    QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(box.windowFlags() & Qt::WindowMinMaxButtonsHint));
    auto *ok = box.findChild<QPushButton *>("cmdOK");
    QVERIFY(ok->isDefault());
}

QTEST_MAIN(TestFormAbout)
#include "test_formabout.moc"
