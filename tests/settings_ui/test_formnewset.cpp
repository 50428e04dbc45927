/*
 * Exercises the new-set dialog through Qt Test by driving its boxes, buttons and keys, then
 * checking the messages it raised, whether it closed, and the result it leaves in its "Tag"
 * property. Before every test, init builds a fresh temporary config, a set of scripted message
 * boxes, a source tree and a shown dialog, and cleanup releases them in the reverse order. Tests
 * fill the boxes through setPaths or typing, then press OK, Enter, Cancel or Escape. "Tag" then
 * reads "CANCEL", or the source and destination joined by the 0x19 character, with "True" added
 * when subfolders are handed back. Each data-driven test has a matching _data table whose rows run
 * one by one.
 */
#include "formnewset.h"
#include "modaldialogs.h"
#include "scriptedmessageboxes.h"
#include "settingstesting.h"
#include "syncset.h"
#include "tempconfig.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The refusal texts are compared whole with QCOMPARE, so each must match the dialog's wording
// exactly, including the note appended to two of them.
const QString note = QStringLiteral("\n\nNote that paths to folders must end with a slash \"/\" character.");
const QString invalidEntries = QStringLiteral("Invalid entries for source/destination. Please respecify.");
const QString sameTargets = QStringLiteral("The source and destination targets must not be the same.");
const QString invalidSource = QStringLiteral("Invalid source drive.");
const QString invalidDestination = QStringLiteral("Invalid destination drive.");
const QString folderToFile =
    QStringLiteral("You cannot specify a folder for the source and a file for the destination.") + note;
const QString sourceNotFound =
    QStringLiteral("The specified source cannot be found. Please specify another source.") + note;
// The three overlap refusals below appear only in overlappingFoldersAreRefused, where two of them
// depend on the subfolders choice.
const QString sameFolder =
    QStringLiteral("The source and destination folders are the same folder, so every run would copy the "
                   "copies of the last one. Please choose another destination.");
const QString destinationInside =
    QStringLiteral("The destination folder lies inside the source folder, so every run would copy the copies "
                   "of the last one. Please choose another destination.");
const QString sourceInside =
    QStringLiteral("The source folder lies inside the destination folder, so the copies would mix with the "
                   "files they are made from. Please choose another destination.");

} // namespace

// Each private slot is a Qt Test function, and a slot named with _data supplies the rows for the
// slot of the same name.
class TestFormNewSet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and before every data row, so no row sees
    // another row's dialog state.
    void init();
    // Runs after each test function or row. It frees the dialog first, then the tree, boxes and
    // config, which undoes init in reverse.
    void cleanup();
    void okChecksThePair_data();
    void okChecksThePair();
    void overlappingFoldersAreRefused_data();
    void overlappingFoldersAreRefused();
    void enterRunsOK();
    void cancelAndEscapeGiveCancel_data();
    void cancelAndEscapeGiveCancel();
    void f1OpensSetHelp();
    void boxesStayTrimmed();
    void browseButtonsFillTheBox_data();
    void browseButtonsFillTheBox();
    void windowHasNoCloseCommand();
    void typingGoesIntoTheSourceBox();
    void okTrimsTheBoxStillBeingTyped();
    void tabFollowsTheLayout_data();
    void tabFollowsTheLayout();
    void subfoldersBoxFollowsTheSource_data();
    void subfoldersBoxFollowsTheSource();
    void subfoldersChoiceOutlivesTyping();
    void okHandsBackTheSubfoldersChoice_data();
    void okHandsBackTheSubfoldersChoice();
    void accessKeyTicksSubfolders();
    void greyedAccessKeyTypesNothing_data();
    void greyedAccessKeyTypesNothing();
    void accessKeysReachTheBoxes_data();
    void accessKeysReachTheBoxes();
    void pickersOpenAtTheBoxsFolder_data();
    void pickersOpenAtTheBoxsFolder();

private:
    // Maps a name relative to the source tree onto that tree; path("") gives the tree itself,
    // which the picker tests use as a directory.
    QString path(const QString &relative) const { return m_tree->path(relative); }
    // Looked up by object name on every call, so it always finds the box of the dialog currently
    // held in m_editor.
    QCheckBox *chkSubfolders() const { return control<QCheckBox>(m_editor.get(), "chkSubfolders"); }

    // Held in scoped pointers so init and cleanup can replace all four objects for each test.
    QScopedPointer<TempConfig> m_config;
    QScopedPointer<ScriptedMessageBoxes> m_boxes;
    QScopedPointer<SourceTree> m_tree;
    QScopedPointer<formNewSet> m_editor;
};

void TestFormNewSet::init()
{
    // The config and scripted boxes are in place before the dialog is built and shown.
    m_config.reset(new TempConfig);
    m_boxes.reset(new ScriptedMessageBoxes);
    m_tree.reset(new SourceTree);
    m_editor.reset(new formNewSet);
    m_editor->show();
    // Waits until the window is exposed, so that click, key and focus tests act on a mapped
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

void TestFormNewSet::cleanup()
{
    m_editor.reset();
    m_tree.reset();
    m_boxes.reset();
    m_config.reset();
}

// An empty refusal means the pair must be accepted; any other value is the one message that OK
// must show.
void TestFormNewSet::okChecksThePair_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("no source") << ""
                               << "/backup/" << invalidEntries;
    QTest::newRow("no destination") << "docs/"
                                    << "" << invalidEntries;
    // Both entries are relative, but the expected refusal is sameTargets rather than
    // invalidSource, so the case-insensitive sameness test must come before the drive test.
    QTest::newRow("the same, letter case aside, before any drive test") << "Data"
                                                                        << "dATA" << sameTargets;
    QTest::newRow("a relative source") << "docs/a.txt"
                                       << "/backup/" << invalidSource;
    // Windows drive letters and network paths are refused as the source, like any other path that
    // is not absolute.
    QTest::newRow("a drive letter") << "C:\\Data\\"
                                    << "/backup/" << invalidSource;
    QTest::newRow("a network path") << "\\\\server\\share\\"
                                    << "/backup/" << invalidSource;
    QTest::newRow("a relative destination") << "docs/"
                                            << "backup/" << invalidDestination;
    QTest::newRow("a folder onto a file") << "docs/"
                                          << "/backup/docs" << folderToFile;
    QTest::newRow("a folder onto a folder") << "docs/"
                                            << "/backup/docs/"
                                            << "";
    // A folder named without its trailing separator is still accepted as a folder onto a folder.
    QTest::newRow("a folder named without its separator") << "docs"
                                                          << "/backup/docs/"
                                                          << "";
    QTest::newRow("a file onto a file") << "single.txt"
                                        << "/backup/single.txt"
                                        << "";
    QTest::newRow("a file into a folder") << "single.txt"
                                          << "/backup/"
                                          << "";
    QTest::newRow("a missing source") << "missing.txt"
                                      << "/backup/" << sourceNotFound;
    QTest::newRow("a missing folder") << "missing/"
                                      << "/backup/" << sourceNotFound;
    // A hidden file counts as not found, just as a missing one does.
    QTest::newRow("a hidden file") << ".hidden.txt"
                                   << "/backup/" << sourceNotFound;
    QTest::newRow("wildcards name no file") << "docs/*.txt"
                                            << "/backup/" << sourceNotFound;
    // A trailing separator after a file name makes the source a folder that does not exist.
    QTest::newRow("a file named as a folder") << "single.txt/"
                                              << "/backup/" << sourceNotFound;
}

// Rows that expect invalidSource or sameTargets keep their text unchanged. Every other non-empty
// source is placed in the tree, so "docs/" becomes path("docs/") while "Data" stays "Data".
// Destinations are never prefixed; in the row "a relative destination", "backup/" reaches the
// dialog as typed.
void TestFormNewSet::okChecksThePair()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, refusal);
    // Relative paths of the table lie in the source tree; those meant as relative stay so.
    const bool meantRelative = refusal == invalidSource || refusal == sameTargets;
    if (!source.isEmpty() && !meantRelative)
        source = path(source);
    m_editor->setPaths(source, destination);
    control<QPushButton>(m_editor.get(), "cmdOK")->click();

    if (refusal.isEmpty()) {
        // QVERIFY2 prints any unexpected messages, so a failing row shows what the dialog objected
        // to.
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
        QVERIFY(!m_editor->isVisible());
        // The Tag keeps the boxes' text as typed. For "docs" onto "/backup/docs/" it is
        // path("docs") + 0x19 + "/backup/docs/", with no separator added.
        QCOMPARE(m_editor->property("Tag").toString(), source + QChar(0x19) + destination);
    } else {
        // A refusal is exactly one information box with a single OK button. The dialog stays open
        // with both boxes unchanged and Tag "CANCEL".
        QCOMPARE(m_boxes->texts(), QStringList{refusal});
        QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Information);
        QCOMPARE(m_boxes->shown().first().buttons, MessageButtons::Ok);
        QVERIFY(m_editor->isVisible());
        QCOMPARE(control<QLineEdit>(m_editor.get(), "txtSource")->text(), source);
        QCOMPARE(control<QLineEdit>(m_editor.get(), "txtDestination")->text(), destination);
        QCOMPARE(m_editor->property("Tag").toString(), QStringLiteral("CANCEL"));
    }
}

// The subfolders column matters because a destination nested in the source, or a source nested in
// the destination, is refused only when subfolders are included.
void TestFormNewSet::overlappingFoldersAreRefused_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("refusal");

    // A dot, a symbolic link and a doubled slash each lead back to docs itself, so the check must
    // resolve paths rather than compare their text.
    QTest::newRow("the same folder through a dot") << "docs/"
                                                   << "docs/./" << false << sameFolder;
    QTest::newRow("the same folder through a link") << "docs/"
                                                    << "link/" << false << sameFolder;
    QTest::newRow("the same folder through two slashes") << "docs/"
                                                         << "docs//" << false << sameFolder;
    QTest::newRow("a folder inside, without subfolders") << "docs/"
                                                         << "docs/new/" << false << "";
    QTest::newRow("a folder inside, with subfolders") << "docs/"
                                                      << "docs/new/" << true << destinationInside;
    QTest::newRow("a folder inside through a link, with subfolders")
        << "docs/"
        << "link/new/" << true << destinationInside;
    // "./" is the tree root, and docs lies inside it.
    QTest::newRow("the source inside, with subfolders") << "docs/"
                                                        << "./" << true << sourceInside;
    QTest::newRow("the source inside, without subfolders") << "docs/"
                                                           << "./" << false << "";
    QTest::newRow("apart, with subfolders") << "docs/"
                                            << "elsewhere/" << true << "";
}

void TestFormNewSet::overlappingFoldersAreRefused()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, subfolders);
    QFETCH(QString, refusal);
    // A link named "link" points at docs, and an unrelated folder "elsewhere" is created for the
    // row "apart".
    QVERIFY(QFile::link(path(QStringLiteral("docs")), path(QStringLiteral("link"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    // The static checkPair is called directly and through the OK button, and both must give the
    // same verdict.
    QCOMPARE(formNewSet::checkPair(path(source), path(destination), subfolders), refusal);
    m_editor->setPaths(path(source), path(destination));
    // The box is clicked after setPaths because the folder source is what enables it;
    // QAbstractButton::click does nothing on a disabled button.
    if (subfolders)
        chkSubfolders()->click();
    control<QPushButton>(m_editor.get(), "cmdOK")->click();
    QCOMPARE(m_boxes->texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // The dialog stays open exactly when the pair is refused.
    QCOMPARE(m_editor->isVisible(), !refusal.isEmpty());
}

void TestFormNewSet::enterRunsOK()
{
    // Enter in the destination box must act as OK and close the dialog with the pair in Tag.
    m_editor->setPaths(path("single.txt"), "/backup/");
    QTest::keyClick(control<QLineEdit>(m_editor.get(), "txtDestination"), Qt::Key_Return);
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->property("Tag").toString(), path("single.txt") + QChar(0x19) + "/backup/");
}

void TestFormNewSet::cancelAndEscapeGiveCancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

// Cancel and Escape both close the dialog with Tag "CANCEL" and show no message, even with a valid
// pair filled in.
void TestFormNewSet::cancelAndEscapeGiveCancel()
{
    QFETCH(bool, escape);
    m_editor->setPaths(path("single.txt"), "/backup/");
    if (escape)
        QTest::keyClick(control<QLineEdit>(m_editor.get(), "txtSource"), Qt::Key_Escape);
    else
        control<QPushButton>(m_editor.get(), "cmdCancel")->click();
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->property("Tag").toString(), QStringLiteral("CANCEL"));
    QVERIFY(m_boxes->texts().isEmpty());
}

void TestFormNewSet::f1OpensSetHelp()
{
    // HelpRequests records help numbers while it exists. F1 must give exactly one request, number
    // 7.
    HelpRequests help;
    QTest::keyClick(control<QLineEdit>(m_editor.get(), "txtSource"), Qt::Key_F1);
    QCOMPARE(help.numbers, QList<qint32>{7});
}

void TestFormNewSet::boxesStayTrimmed()
{
    // setPaths strips the leading and trailing spaces from both entries before they reach the
    // boxes.
    m_editor->setPaths("  " + path("single.txt") + " ", " /backup/ ");
    QCOMPARE(control<QLineEdit>(m_editor.get(), "txtSource")->text(), path("single.txt"));
    QCOMPARE(control<QLineEdit>(m_editor.get(), "txtDestination")->text(), QStringLiteral("/backup/"));
}

// An empty "chosen" value means the picker is left without a selection; the dialog's title is
// checked in every case.
void TestFormNewSet::browseButtonsFillTheBox_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    const QString sourceFolder = QStringLiteral("Please select a source folder to synchronize.");
    const QString destinationFolder =
        QStringLiteral("Please select a destination folder where synchronized files will be placed.");
    // A folder gets its separator; a cancelled picker leaves the box as it was.
    QTest::newRow("source folder") << "cmdSourceFolder"
                                   << "txtSource" << sourceFolder << "docs"
                                   << "docs/";
    QTest::newRow("source folder, cancelled") << "cmdSourceFolder"
                                              << "txtSource" << sourceFolder << ""
                                              << "";
    QTest::newRow("destination folder") << "cmdDestinationFolder"
                                        << "txtDestination" << destinationFolder << "docs"
                                        << "docs/";
    QTest::newRow("destination folder, cancelled") << "cmdDestinationFolder"
                                                   << "txtDestination" << destinationFolder << ""
                                                   << "";
    QTest::newRow("source file") << "cmdSourceFile"
                                 << "txtSource"
                                 << "Select source file..."
                                 << "single.txt"
                                 << "single.txt";
    QTest::newRow("source file, cancelled") << "cmdSourceFile"
                                            << "txtSource"
                                            << "Select source file..."
                                            << ""
                                            << "";
    QTest::newRow("destination file") << "cmdDestinationFile"
                                      << "txtDestination"
                                      << "Select destination file..."
                                      << "single.txt"
                                      << "single.txt";
    QTest::newRow("destination file, cancelled") << "cmdDestinationFile"
                                                 << "txtDestination"
                                                 << "Select destination file..."
                                                 << ""
                                                 << "";
}

void TestFormNewSet::browseButtonsFillTheBox()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, boxName);
    QFETCH(QString, title);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    auto *box = control<QLineEdit>(m_editor.get(), boxName);
    // The box is prefilled with "/before/", so a picker closed without a choice can be seen to
    // leave it alone.
    box->setText(QStringLiteral("/before/"));
    QString shownTitle;
    // The handler runs when the modal file dialog opens. It records the title and, unless the row
    // chooses nothing, points the picker at the tree, selects the entry and accepts it.
    whenModalOpens<QFileDialog>([&](QFileDialog *picker) {
        shownTitle = picker->windowTitle();
        if (chosen.isEmpty())
            return;
        picker->setDirectory(path(""));
        picker->selectFile(chosen);
        // QFileDialog overrides accept as protected. The cast reaches QDialog's public accept, and
        // virtual dispatch still runs the file dialog's own version.
        static_cast<QDialog *>(picker)->accept();
    });
    control<QPushButton>(m_editor.get(), buttonName)->click();
    QCOMPARE(shownTitle, title);
    // A chosen folder comes back with its separator, so choosing "docs" fills the box with
    // path("docs/").
    QCOMPARE(box->text(), expected.isEmpty() ? QStringLiteral("/before/") : path(expected));
}

void TestFormNewSet::windowHasNoCloseCommand()
{
    // Neither a close button nor minimise and maximise buttons are requested, and Alt+F4 must not
    // close the window.
    QVERIFY(!(m_editor->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(m_editor->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QTest::keyClick(m_editor.get(), Qt::Key_F4, Qt::AltModifier);
    QVERIFY(m_editor->isVisible());
}

void TestFormNewSet::typingGoesIntoTheSourceBox()
{
    // Waits for activation so the focus widget is set before it is read.
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    auto *source = control<QLineEdit>(m_editor.get(), "txtSource");
    QCOMPARE(QApplication::focusWidget(), source);
    // Keys go to whatever holds the focus, so the source box must have it when the dialog opens.
    QTest::keyClicks(QApplication::focusWidget(), "/data/my docs/");
    QCOMPARE(source->text(), QStringLiteral("/data/my docs/"));
}

void TestFormNewSet::okTrimsTheBoxStillBeingTyped()
{
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    auto *destination = control<QLineEdit>(m_editor.get(), "txtDestination");
    m_editor->setPaths(path("single.txt"), QString());
    destination->setFocus();
    QTest::keyClicks(destination, " /backup/ ");
    QCOMPARE(destination->text(), QStringLiteral(" /backup/ "));
    // The key event carries "\r" as its text, like a real Return press. OK must trim " /backup/ "
    // while the box is still being edited, so Tag gets "/backup/".
    QTest::sendKeyEvent(QTest::Click, destination, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->property("Tag").toString(), path("single.txt") + QChar(0x19) + "/backup/");
}

void TestFormNewSet::tabFollowsTheLayout_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("order");
    // The six controls common to both rows, in layout order. Each expected order ends with
    // txtSource again, which shows that Tab wraps around.
    const QStringList paths{"txtSource",      "cmdSourceFile",      "cmdSourceFolder",
                            "txtDestination", "cmdDestinationFile", "cmdDestinationFolder"};
    // The greyed-out subfolders box takes no focus.
    QTest::newRow("no source") << "" << paths + QStringList{"chkSoon", "cmdOK", "cmdCancel", "txtSource"};
    // A folder source enables chkSubfolders, which then joins the chain between the destination's
    // buttons and chkSoon.
    QTest::newRow("a folder source") << "/data/"
                                     << paths + QStringList{"chkSubfolders", "chkSoon", "cmdOK", "cmdCancel",
                                                            "txtSource"};
}

void TestFormNewSet::tabFollowsTheLayout()
{
    QFETCH(QString, source);
    QFETCH(QStringList, order);
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_editor->setPaths(source, QString());
    QStringList visited;
    // Records the focused control before each Tab, so n steps record n names: ten for "no source"
    // and eleven for a folder.
    for (qsizetype step = 0; step < order.size(); ++step) {
        visited << QApplication::focusWidget()->objectName();
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Tab, QStringLiteral("\t"),
                            Qt::NoModifier);
    }
    QCOMPARE(visited, order);
}

void TestFormNewSet::subfoldersBoxFollowsTheSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("folder");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a folder") << "/data/docs/" << true;
    // The trailing space is disregarded, so "/data/docs/ " still counts as a folder.
    QTest::newRow("a folder with a space still to be trimmed") << "/data/docs/ " << true;
    QTest::newRow("a file") << "/data/report.odt" << false;
    // The box looks only at the trailing separator: "/data/docs" leaves it greyed, although OK
    // accepts such a folder source.
    QTest::newRow("a folder named without its separator") << "/data/docs" << false;
}

void TestFormNewSet::subfoldersBoxFollowsTheSource()
{
    QFETCH(QString, source);
    QFETCH(bool, folder);
    // The & marks "u" as the box's access key.
    QCOMPARE(chkSubfolders()->text(), QStringLiteral("Include s&ubfolders"));
    QVERIFY(!chkSubfolders()->isEnabled());
    QVERIFY(!chkSubfolders()->isChecked());
    // Typed, picked or filled in by the caller: every change of the box counts.
    auto *txtSource = control<QLineEdit>(m_editor.get(), "txtSource");
    txtSource->setText(source);
    QCOMPARE(chkSubfolders()->isEnabled(), folder);
    QVERIFY(!chkSubfolders()->isChecked());
    // setIncludeSubfolders(true) ticks the box only while the source is a folder; for a file or an
    // empty box it stays greyed and unticked.
    m_editor->setIncludeSubfolders(true);
    QCOMPARE(chkSubfolders()->isEnabled(), folder);
    QCOMPARE(chkSubfolders()->isChecked(), folder);
}

// The ticked choice survives typing. "/data/" ticked, then "docs" makes "/data/docs", which is
// greyed and unticked; adding "/" enables and ticks it again. An unticked choice likewise survives
// a detour through a file source.
void TestFormNewSet::subfoldersChoiceOutlivesTyping()
{
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    auto *txtSource = control<QLineEdit>(m_editor.get(), "txtSource");
    txtSource->setText(QStringLiteral("/data/"));
    chkSubfolders()->click();
    QVERIFY(chkSubfolders()->isChecked());
    txtSource->setFocus();
    QTest::keyClicks(txtSource, QStringLiteral("docs"));
    QVERIFY(!chkSubfolders()->isEnabled());
    QVERIFY(!chkSubfolders()->isChecked());
    QTest::keyClicks(txtSource, QStringLiteral("/"));
    QVERIFY(chkSubfolders()->isEnabled());
    QVERIFY(chkSubfolders()->isChecked());
    chkSubfolders()->click();
    txtSource->setText(QStringLiteral("/data/report.odt"));
    txtSource->setText(QStringLiteral("/data/"));
    QVERIFY(!chkSubfolders()->isChecked());
}

void TestFormNewSet::okHandsBackTheSubfoldersChoice_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("handedBack");
    QTest::newRow("a folder, subfolders chosen") << "docs/" << true << true;
    QTest::newRow("a folder, not chosen") << "docs/" << false << false;
    // The box was ticked while the source was a folder, but the file source at OK time means no
    // subfolders choice is handed back.
    QTest::newRow("a file, chosen while the source was a folder") << "single.txt" << true << false;
}

void TestFormNewSet::okHandsBackTheSubfoldersChoice()
{
    QFETCH(QString, source);
    QFETCH(bool, chosen);
    QFETCH(bool, handedBack);
    m_editor->setPaths(path("docs/"), QStringLiteral("/backup/"));
    if (chosen)
        chkSubfolders()->click();
    control<QLineEdit>(m_editor.get(), "txtSource")->setText(path(source));
    control<QPushButton>(m_editor.get(), "cmdOK")->click();
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
    QVERIFY(!m_editor->isVisible());
    const QString pair = path(source) + QChar(0x19) + "/backup/";
    // A third part "True", after another 0x19, appears only when subfolders are handed back.
    QCOMPARE(m_editor->property("Tag").toString(), handedBack ? pair + QChar(0x19) + "True" : pair);
}

void TestFormNewSet::accessKeyTicksSubfolders()
{
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    m_editor->setPaths(QStringLiteral("/data/"), QString());
    // Alt+U is sent from the focused source box; the focus must move to the subfolders box at
    // once.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_U, QStringLiteral("u"),
                        Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), chkSubfolders());
    // An access key clicks the box the way the mouse does, after a moment.
    QTRY_VERIFY(chkSubfolders()->isChecked());
}

void TestFormNewSet::greyedAccessKeyTypesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("in the source box") << "txtSource";
    QTest::newRow("in the destination box") << "txtDestination";
}

void TestFormNewSet::greyedAccessKeyTypesNothing()
{
    QFETCH(QString, box);
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    // A file source: "Include s&ubfolders" is greyed.
    m_editor->setPaths(QStringLiteral("/data/a.txt"), QStringLiteral("/backup/"));
    QVERIFY(!chkSubfolders()->isEnabled());
    auto *focused = control<QLineEdit>(m_editor.get(), qPrintable(box));
    focused->setFocus();
    const QString before = focused->text();
    // "u" is the greyed box's access key, while "q" and "7" belong to no control; none of them may
    // type text, move the focus or tick the box.
    for (const char letter : {'u', 'q', '7'}) {
        // Letters map onto consecutive key codes: 'u' gives Key_A + 20, which is Key_U.
        const Qt::Key key = letter == '7' ? Qt::Key_7 : Qt::Key(Qt::Key_A + (letter - 'a'));
        QTest::sendKeyEvent(QTest::Click, focused, key, QString(QLatin1Char(letter)), Qt::AltModifier);
    }
    QCOMPARE(focused->text(), before);
    QCOMPARE(QApplication::focusWidget(), focused);
    QVERIFY(!chkSubfolders()->isChecked());
}

void TestFormNewSet::accessKeysReachTheBoxes_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("from"); // the control that has the focus
    QTest::newRow("Alt+S") << 's' << "txtSource"
                           << "cmdCancel";
    QTest::newRow("Alt+D") << 'd' << "txtDestination"
                           << "cmdCancel";
    // The frame's own control that had the focus last does not take it back.
    QTest::newRow("Alt+S from its Browse for File") << 's' << "txtSource"
                                                    << "cmdSourceFile";
    QTest::newRow("Alt+S from its Browse for Folder") << 's' << "txtSource"
                                                      << "cmdSourceFolder";
    QTest::newRow("Alt+D from its Browse for File") << 'd' << "txtDestination"
                                                    << "cmdDestinationFile";
    QTest::newRow("Alt+D from the source's button") << 'd' << "txtDestination"
                                                    << "cmdSourceFile";
}

void TestFormNewSet::accessKeysReachTheBoxes()
{
    QFETCH(char, letter);
    QFETCH(QString, box);
    QFETCH(QString, from);
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    control<QPushButton>(m_editor.get(), qPrintable(from))->setFocus();
    // Same letter-to-key mapping as above: 's' gives Key_A + 18, which is Key_S.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(Qt::Key_A + (letter - 'a')),
                        QString(QLatin1Char(letter)), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(m_editor.get(), box));
}

// The picker opens at the box's folder: the parent of a file, even a file not yet created, or the
// folder itself. An empty opensAt means the folder is missing, so the picker must open somewhere
// outside the tree.
void TestFormNewSet::pickersOpenAtTheBoxsFolder_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("inBox");
    QTest::addColumn<QString>("opensAt");
    QTest::newRow("source file, a file's folder") << "cmdSourceFile"
                                                  << "txtSource"
                                                  << "docs/a.txt"
                                                  << "docs";
    QTest::newRow("source folder, the folder") << "cmdSourceFolder"
                                               << "txtSource"
                                               << "docs/"
                                               << "docs";
    QTest::newRow("destination file, a new file's folder") << "cmdDestinationFile"
                                                           << "txtDestination"
                                                           << "docs/new.txt"
                                                           << "docs";
    QTest::newRow("destination folder, a missing folder") << "cmdDestinationFolder"
                                                          << "txtDestination"
                                                          << "missing/"
                                                          << "";
}

void TestFormNewSet::pickersOpenAtTheBoxsFolder()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, boxName);
    QFETCH(QString, inBox);
    QFETCH(QString, opensAt);
    control<QLineEdit>(m_editor.get(), boxName)->setText(path(inBox));
    QString openedAt;
    // The handler only records where the picker opened and does not accept it.
    whenModalOpens<QFileDialog>([&](QFileDialog *picker) { openedAt = picker->directory().absolutePath(); });
    control<QPushButton>(m_editor.get(), buttonName)->click();
    if (opensAt.isEmpty())
        QVERIFY(!openedAt.startsWith(path("")));
    else
        QCOMPARE(openedAt, QDir::cleanPath(path(opensAt)));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormNewSet)
#include "test_formnewset.moc"
