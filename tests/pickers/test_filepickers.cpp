/*
 * Tests the open, save and folder pickers by driving the real QFileDialog from inside its own
 * event loop. Each test gives a PickerDriver a lambda that calls a picker and an action that reads
 * or fills the dialog. The driver's timers find the visible dialog and any message box it raises,
 * and the text the picker returns is compared with paths under a temporary home. init points HOME
 * at a fresh temporary folder holding Desktop/reports, Desktop/notes and Desktop/report.doc, and
 * cleanup puts HOME back, so every test starts from the same tree.
 */
#include "filepickers.h"
#include "tempconfig.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs a picker and, from inside its event loop, hands its dialog to the action. Any message
// box the dialog raises is recorded and closed (by a timer of its own: the action may be
// waiting inside the dialog for the box to go).
class PickerDriver
{
public:
    // Both timers start before the picker is called, because the picker's call blocks in the
    // dialog's event loop until the dialog closes; the timers fire inside that loop. The result is
    // whatever the picker returns.
    QString run(const std::function<QString()> &picker, const std::function<void(QFileDialog *)> &action)
    {
        // Polls every 5 ms for the whole run, so a box raised while the action is inside accept is
        // still found and closed.
        QTimer boxWatch;
        boxWatch.setInterval(5);
        QObject::connect(&boxWatch, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                    boxes.append(box->text());
                    // Rejecting the box lets the dialog's refusal finish and hands control back to
                    // the action.
                    box->reject();
                }
            }
        });
        QTimer dialogWatch;
        dialogWatch.setInterval(5);
        QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                // A QPointer, because the action may close and delete the dialog; the check after
                // the action then sees null instead of a dangling pointer.
                QPointer<QFileDialog> dialog = qobject_cast<QFileDialog *>(window);
                if (!dialog || !dialog->isVisible())
                    continue;
                // Stopped before the action, so the action runs once even if it spins an event
                // loop in which this timer would fire again.
                dialogWatch.stop();
                action(dialog);
                // A dialog the action left open is rejected so the picker's loop ends and run
                // returns.
                if (dialog && dialog->isVisible())
                    dialog->reject();
                // Only the first visible dialog is handled.
                return;
            }
        });
        boxWatch.start();
        dialogWatch.start();
        // The timers live on this frame and are destroyed when run returns, so they never fire
        // after it.
        return picker();
    }

    // Texts of every message box seen during a run, in the order found.
    QStringList boxes;
};

// Writes the name into the dialog's name field, found by its object name, then accepts, as a user
// typing and confirming would. A failed QVERIFY here returns only from this helper; the test is
// marked failed.
void typeAndAccept(QFileDialog *dialog, const QString &name)
{
    auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameBox);
    nameBox->setText(name);
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace

class TestFilePickers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openPickerReturnsAnExistingFile();
    void openPickerRefusesAMissingFile();
    void savePickerReturnsAnyNameWithoutAsking_data();
    void savePickerReturnsAnyNameWithoutAsking();
    void folderPickerReturnsTheFolderWithoutSeparator_data();
    void folderPickerReturnsTheFolderWithoutSeparator();
    void cancelGivesEmptyText_data();
    void cancelGivesEmptyText();
    void startFolderIsTheDesktopElseHome();
    void startFolderIsTheFolderOfTheCurrentPath_data();
    void startFolderIsTheFolderOfTheCurrentPath();

private:
    // Absolute path of a name under the temporary home: "Desktop/notes" gives
    // "<home>/Desktop/notes".
    QString path(const QString &relative) const { return m_home->path() + QLatin1Char('/') + relative; }
    void makeFile(const QString &relative) const;

    QScopedPointer<TempConfig> m_config;
    QScopedPointer<QTemporaryDir> m_home;
    // HOME as it was before init, put back in cleanup.
    QByteArray m_oldHome;
};

void TestFilePickers::init()
{
    m_config.reset(new TempConfig);
    m_home.reset(new QTemporaryDir);
    m_oldHome = qgetenv("HOME");
    // HOME now names the temporary folder, so the Desktop or home folder the tests expect pickers
    // to start in lies inside the temporary tree.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    // mkpath makes Desktop and Desktop/reports in one call.
    QDir(m_home->path()).mkpath(QStringLiteral("Desktop/reports"));
    makeFile(QStringLiteral("Desktop/notes"));
    makeFile(QStringLiteral("Desktop/report.doc"));
}

void TestFilePickers::cleanup()
{
    // HOME goes back before the temporary folder is deleted by the reset below.
    qputenv("HOME", m_oldHome);
    m_home.reset();
    m_config.reset();
}

void TestFilePickers::makeFile(const QString &relative) const
{
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("data");
}

void TestFilePickers::openPickerReturnsAnExistingFile()
{
    PickerDriver driver;
    QString title;
    bool mustExist = false;
    const QString chosen = driver.run(
        [] { return showOpenFileDialog(QStringLiteral("Select source file..."), QStringLiteral("*.*")); },
        [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            mustExist = dialog->fileMode() == QFileDialog::ExistingFile;
            // A name without a dot: "*.*" must not hide it.
            typeAndAccept(dialog, QStringLiteral("notes"));
        });
    QCOMPARE(title, QStringLiteral("Select source file..."));
    QVERIFY(mustExist);
    // The dialog opens on Desktop, so the bare name typed resolves there.
    QCOMPARE(chosen, path(QStringLiteral("Desktop/notes")));
    QVERIFY(driver.boxes.isEmpty());
}

void TestFilePickers::openPickerRefusesAMissingFile()
{
    PickerDriver driver;
    bool stayedOpen = false;
    const QString chosen = driver.run(
        [] { return showOpenFileDialog(QStringLiteral("Select source file..."), QStringLiteral("*.*")); },
        [&](QFileDialog *dialog) {
            // A missing name is refused: the dialog raises a box, which the driver records and
            // rejects, and stays open for the second name.
            typeAndAccept(dialog, QStringLiteral("missing.txt"));
            stayedOpen = dialog->isVisible();
            typeAndAccept(dialog, QStringLiteral("report.doc"));
        });
    QVERIFY(stayedOpen);
    // Exactly one box: the refusal of missing.txt.
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(chosen, path(QStringLiteral("Desktop/report.doc")));
}

void TestFilePickers::savePickerReturnsAnyNameWithoutAsking_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a new file") << "new.log";
    // Choosing an existing file must not bring up an overwrite question, so no box may appear.
    QTest::newRow("an existing file") << "report.doc";
}

void TestFilePickers::savePickerReturnsAnyNameWithoutAsking()
{
    QFETCH(QString, name);
    PickerDriver driver;
    QString title;
    const QString chosen = driver.run(
        [] {
            return showSaveFileDialog(QStringLiteral("Select destination file..."), QStringLiteral("*.*"));
        },
        [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            typeAndAccept(dialog, name);
        });
    QCOMPARE(title, QStringLiteral("Select destination file..."));
    QCOMPARE(chosen, path(QStringLiteral("Desktop/") + name));
    // On failure the texts of any boxes seen are printed.
    QVERIFY2(driver.boxes.isEmpty(), qPrintable(driver.boxes.join(QLatin1Char('\n'))));
}

void TestFilePickers::folderPickerReturnsTheFolderWithoutSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // A folder typed with its trailing slash is returned without it; the root keeps its slash,
    // since "/" stripped would be empty.
    QTest::newRow("a folder") << "reports/"
                              << "reports";
    QTest::newRow("the root") << "/"
                              << "/";
}

void TestFilePickers::folderPickerReturnsTheFolderWithoutSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    PickerDriver driver;
    QString title;
    bool dirsOnly = false;
    const QString chosen = driver.run(
        [] {
            return browseForFolder(QStringLiteral("Please select a source folder to synchronize."), nullptr);
        },
        [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            dirsOnly =
                dialog->testOption(QFileDialog::ShowDirsOnly) && dialog->fileMode() == QFileDialog::Directory;
            // For the root row the dialog moves to "/" and is accepted with an empty name, so it
            // returns its current folder; otherwise it starts on Desktop and the relative name is
            // typed.
            dialog->setDirectory(folder.startsWith(QLatin1Char('/')) ? folder
                                                                     : path(QStringLiteral("Desktop")));
            typeAndAccept(dialog, folder.startsWith(QLatin1Char('/')) ? QString() : folder);
        });
    QCOMPARE(title, QStringLiteral("Please select a source folder to synchronize."));
    QVERIFY(dirsOnly);
    // Expected values are relative to Desktop, except the root, which is compared as it stands.
    QCOMPARE(chosen, expected == QLatin1String("/") ? expected : path(QStringLiteral("Desktop/") + expected));
}

void TestFilePickers::cancelGivesEmptyText_data()
{
    // Which picker: 0 open, 1 save, 2 folder, the same numbering as in the start folder rows.
    QTest::addColumn<int>("picker");
    QTest::newRow("open") << 0;
    QTest::newRow("save") << 1;
    QTest::newRow("folder") << 2;
}

void TestFilePickers::cancelGivesEmptyText()
{
    QFETCH(int, picker);
    PickerDriver driver;
    bool shown = false;
    const QString chosen = driver.run(
        [picker] {
            if (picker == 0)
                return showOpenFileDialog(QStringLiteral("Open"), QStringLiteral("*.*"));
            if (picker == 1)
                return showSaveFileDialog(QStringLiteral("Save"), QStringLiteral("*.*"));
            return browseForFolder(QStringLiteral("Folder"), nullptr);
        },
        [&](QFileDialog *dialog) {
            shown = true;
            // A file is selected before cancelling, so an empty result shows that cancel discards
            // the selection.
            dialog->selectFile(QStringLiteral("report.doc"));
            dialog->reject();
        });
    QVERIFY(shown);
    QCOMPARE(chosen, QString());
}

void TestFilePickers::startFolderIsTheDesktopElseHome()
{
    // Reads the folder the save dialog opens on; the action only reads, and the driver then
    // rejects the dialog.
    const auto startFolder = [] {
        PickerDriver driver;
        QString folder;
        driver.run([] { return showSaveFileDialog(QStringLiteral("Save"), QStringLiteral("*.*")); },
                   [&](QFileDialog *dialog) { folder = dialog->directory().absolutePath(); });
        return folder;
    };
    QCOMPARE(startFolder(), path(QStringLiteral("Desktop")));
    // With Desktop gone the start folder must fall back to home.
    QVERIFY(QDir(path(QStringLiteral("Desktop"))).removeRecursively());
    QCOMPARE(startFolder(), m_home->path());
}

void TestFilePickers::startFolderIsTheFolderOfTheCurrentPath_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected"); // relative to home
    // The ".." is resolved: report.doc lies in Desktop. A missing folder and an empty current path
    // both fall back to Desktop.
    QTest::newRow("open, an existing file") << 0 << "Desktop/reports/../report.doc"
                                            << "Desktop";
    QTest::newRow("save, a new file in an existing folder") << 1 << "Desktop/reports/new.log"
                                                            << "Desktop/reports";
    QTest::newRow("folder, a folder with its separator") << 2 << "Desktop/reports/"
                                                         << "Desktop/reports";
    QTest::newRow("folder, a folder without it") << 2 << "Desktop/reports"
                                                 << "Desktop/reports";
    QTest::newRow("save, a missing folder: the desktop") << 1 << "gone/new.log"
                                                         << "Desktop";
    QTest::newRow("open, nothing typed: the desktop") << 0 << ""
                                                      << "Desktop";
}

void TestFilePickers::startFolderIsTheFolderOfTheCurrentPath()
{
    QFETCH(int, picker);
    QFETCH(QString, current);
    QFETCH(QString, expected);
    // An empty row passes an empty string, not path(""), which would be "<home>/".
    const QString currentPath = current.isEmpty() ? QString() : path(current);
    PickerDriver driver;
    QString folder;
    driver.run(
        [picker, currentPath] {
            if (picker == 0)
                return showOpenFileDialog(QStringLiteral("Open"), QStringLiteral("*.*"), nullptr,
                                          currentPath);
            if (picker == 1)
                return showSaveFileDialog(QStringLiteral("Save"), QStringLiteral("*.*"), nullptr,
                                          currentPath);
            return browseForFolder(QStringLiteral("Folder"), nullptr, currentPath);
        },
        [&](QFileDialog *dialog) { folder = dialog->directory().absolutePath(); });
    // The dialog's folder is compared as an absolute path.
    QCOMPARE(folder, path(expected));
}

QTEST_MAIN(TestFilePickers)
#include "test_filepickers.moc"
