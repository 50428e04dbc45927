#include "form1.h"
#include "formadvsettings.h"
#include "formnewset.h"
#include "formsettings.h"
#include "guimessageboxes.h"
#include "messageboxservice.h"
#include "skippedtests.h"
#include "tempconfig.h"
#include "xwindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace XWindows;

namespace {

// How long the window manager may take to frame, place or unmap a window.
constexpr int SettleMs = 10000;

// Waits until the frame around a window has stayed the same for a moment, and returns it.
QRect settledFrame(WId window)
{
    QRect last;
    int same = 0;
    for (int round = 0; round < SettleMs / 100 && same < 5; ++round) {
        QTest::qWait(100);
        const QRect now = outerFrame(window);
        same = now == last && !now.isNull() ? same + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

// Windows as a window manager frames them: openbox on a virtual X display, which
// window_manager_e2e.sh starts. Elsewhere the tests skip.
class TestWindowManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_config = std::make_unique<TempConfig>(); }
    void cleanup()
    {
        setMessageBoxService(nullptr);
        m_form.reset();
        m_boxes.reset();
        m_config.reset();
    }

    void mainWindowKeepsItsFrame_data();
    void mainWindowKeepsItsFrame();
    void settingsDialogsHaveTheirOuterSize_data();
    void settingsDialogsHaveTheirOuterSize();
    void messageBoxBelongsToTheSetEditor();
    void minimizingWithABoxOpenKeepsBothInReach();
    void titleBarsOfferOnlyWhatWorks_data();
    void titleBarsOfferOnlyWhatWorks();

private:
    // The main window as the program shows it, with real message boxes that it owns while
    // no other window of the program is active.
    Form1 &showMainWindowWithBoxes()
    {
        m_boxes = std::make_unique<GuiMessageBoxes>();
        setMessageBoxService(m_boxes.get());
        Form1Options options;
        options.trayAvailable = [] { return true; };
        m_form = std::make_unique<Form1>(options);
        m_boxes->setParentWindow(m_form.get());
        m_form->show();
        m_form->ShowForm1();
        return *m_form;
    }

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<GuiMessageBoxes> m_boxes;
    std::unique_ptr<Form1> m_form;
};

void TestWindowManager::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display with a window manager: run it through window_manager_e2e.sh");
    if (const QString missing = missingTools(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
    if (!windowManagerRunning())
        QSKIP("no window manager runs on the display");
}

void TestWindowManager::mainWindowKeepsItsFrame_data()
{
    QTest::addColumn<bool>("minimize");
    QTest::newRow("Hide then Show") << false;
    QTest::newRow("minimize then restore") << true;
}

void TestWindowManager::mainWindowKeepsItsFrame()
{
    QFETCH(bool, minimize);
    Form1Options options;
    options.trayAvailable = [] { return true; };
    Form1 form(options);
    form.show();
    form.ShowForm1();
    const WId window = form.winId();
    const QRect before = settledFrame(window);
    QCOMPARE(before.size(), QSize(399, 363));

    if (minimize)
        XWindows::minimize(window);
    else
        form.HideForm1();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), SettleMs);
    QTest::qWait(500);
    // Gone from the desktop: no empty frame is left behind.
    QVERIFY(!isViewable(window));

    form.ShowForm1();
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(window), SettleMs);
    QCOMPARE(settledFrame(window), before);
}

void TestWindowManager::settingsDialogsHaveTheirOuterSize_data()
{
    QTest::addColumn<bool>("advanced");
    QTest::newRow("settings") << false;
    QTest::newRow("advanced settings") << true;
}

void TestWindowManager::settingsDialogsHaveTheirOuterSize()
{
    QFETCH(bool, advanced);
    std::unique_ptr<QDialog> dialog;
    if (advanced)
        dialog = std::make_unique<formAdvSettings>();
    else
        dialog = std::make_unique<formSettings>();
    dialog->show();
    QCOMPARE(settledFrame(dialog->winId()).size(), QSize(591, 401));
}

void TestWindowManager::messageBoxBelongsToTheSetEditor()
{
    Form1 &form = showMainWindowWithBoxes();
    formSettings settings(&form);
    settings.show();
    formNewSet editor(&settings);
    editor.move(40, 60);
    editor.show();
    editor.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &editor, SettleMs);
    const QRect editorFrame = settledFrame(editor.winId());

    // OK with both boxes empty is refused with a message.
    QRect boxFrame;
    WId owner = 0;
    bool icon = false;
    bool sameIcon = false;
    QTimer::singleShot(0, &editor, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxFrame = settledFrame(box->winId());
        owner = transientFor(box->winId());
        icon = hasIcon(box->winId());
        sameIcon = box->windowIcon().cacheKey() == form.windowIcon().cacheKey();
        box->button(QMessageBox::Ok)->click();
    });
    editor.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();

    QVERIFY(!boxFrame.isNull());
    QCOMPARE(owner, editor.winId());
    QVERIFY(icon);
    QVERIFY(sameIcon);
    const QPoint offCentre = boxFrame.center() - editorFrame.center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("the box stands %1, %2 off the editor's centre")
                            .arg(offCentre.x())
                            .arg(offCentre.y())));
}

void TestWindowManager::minimizingWithABoxOpenKeepsBothInReach()
{
    Form1 &form = showMainWindowWithBoxes();
    const QRect before = settledFrame(form.winId());

    bool formShown = false;
    bool boxShown = false;
    QRect after;
    QTimer::singleShot(0, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        settledFrame(box->winId());
        // The window manager minimizes the box along with the window it belongs to.
        XWindows::minimize(form.winId());
        QTest::qWait(500);
        after = settledFrame(form.winId());
        formShown = form.isVisible() && isViewable(form.winId());
        boxShown = isViewable(box->winId());
        box->button(QMessageBox::Ok)->click();
    });
    showMessage(QStringLiteral("No synchronization sets detected. Folvex did not synchronize your files."));

    QVERIFY(formShown);
    QVERIFY(boxShown);
    QCOMPARE(after, before);
}

void TestWindowManager::titleBarsOfferOnlyWhatWorks_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<quint32>("functions");
    QTest::addColumn<QStringList>("offered");
    // The Motif functions: 4 move, 8 minimize, 16 maximize, 32 close.
    // The main window minimizes (into the notification area) and closes (exits); it cannot grow.
    QTest::newRow("main window") << "main" << quint32(4 | 8 | 32) << QStringList{"MINIMIZE", "CLOSE"};
    // A dialog leaves through its own buttons, Escape being its Cancel: it asks for no button.
    // Openbox keeps minimize and close on every window whatever it is asked ("don't let mwm
    // hints kill the close button" in its source), so only what it does honour is checked.
    for (const char *dialog : {"settings", "advanced settings", "set editor"})
        QTest::newRow(dialog) << dialog << quint32(4) << QStringList();
}

void TestWindowManager::titleBarsOfferOnlyWhatWorks()
{
    QFETCH(QString, window);
    QFETCH(quint32, functions);
    QFETCH(QStringList, offered);
    std::unique_ptr<QWidget> shown;
    if (window == QLatin1String("main")) {
        Form1Options options;
        options.trayAvailable = [] { return true; };
        shown = std::make_unique<Form1>(options);
    } else if (window == QLatin1String("settings")) {
        shown = std::make_unique<formSettings>();
    } else if (window == QLatin1String("advanced settings")) {
        shown = std::make_unique<formAdvSettings>();
    } else {
        shown = std::make_unique<formNewSet>();
    }
    shown->show();
    settledFrame(shown->winId());

    const QList<quint32> hints = motifHints(shown->winId());
    QCOMPARE(hints.size(), 5);
    QVERIFY2(hints.at(0) & 1, "the functions are given");
    QCOMPARE(hints.at(1), functions);

    const QStringList actions = allowedActions(shown->winId());
    QVERIFY2(!actions.isEmpty(), "the window manager tells what it allows");
    for (const QString &action : offered)
        QVERIFY2(actions.contains(action),
                 qPrintable(action + QStringLiteral(" missing from ") + actions.join(' ')));
    for (const char *action : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(action)),
                 qPrintable(QLatin1String(action) + QStringLiteral(" offered: ") + actions.join(' ')));
}

FOLVEX_TEST_MAIN(TestWindowManager)
#include "test_windowmanager.moc"
