/*
 * Builds two sync sets in a temporary configuration, fills their destinations with timed copies
 * and drives a formRestore window over them for the restore window tests. The constructor writes
 * the files and replaces gSyncSets, and open() must come next, because every other helper reaches
 * controls through window. Helpers find controls by object name and stop the run when one is
 * missing, read the files list back as paths, and wait after each action until the window stops
 * working. chooserAnswer is what the window's folder chooser returns, read at the moment the
 * chooser is called.
 */
#pragma once

#include "formrestore.h"
#include "globals.h"
#include "restorefiles.h"
#include "scriptedmessageboxes.h"
#include "tempconfig.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

// Two sets whose destinations hold copies made over forty minutes, and the Restore window
// open on them.
//
// Set 1, a tree that keeps revisions: r.txt with two revisions, notes.doc, sub/s.txt and
// sub/deeper/t.doc. Set 2, a folder without revisions: b.txt and c.txt. Every file is
// "path|content|minute", the minute counted from firstCopy.
class RestoreWindowFixture
{
public:
    // A copy's time is this moment plus its minute: "r_3.txt|r3|20" is stamped 10:20, which the
    // tests expect as r.txt's time.
    inline static const QDateTime firstCopy{QDate(2024, 3, 1), QTime(10, 0)};

    RestoreWindowFixture()
    {
        source = config.root() + QStringLiteral("/src/");
        destination = config.root() + QStringLiteral("/dst/");
        plainSource = config.root() + QStringLiteral("/src2/");
        plainDestination = config.root() + QStringLiteral("/dst2/");
        chosen = config.root() + QStringLiteral("/chosen/");
        // Destination folders are not made here; the source folders start empty, so a restore to
        // the original place can be checked by what appears in them.
        for (const QString &folder : {source, plainSource, chosen})
            QDir().mkpath(folder);
        // The tests expect r.txt, r_2.txt and r_3.txt, at minutes 0, 10 and 20, to be read as one
        // file r.txt with three copies.
        for (const char *spec : {"r.txt|r1|0", "r_2.txt|r2|10", "r_3.txt|r3|20", "notes.doc|n1|0",
                                 "sub/s.txt|s1|5", "sub/deeper/t.doc|t1|30"})
            writeTimedFile(destination, QString::fromLatin1(spec), firstCopy);
        for (const char *spec : {"b.txt|b1|0", "c.txt|c1|0"})
            writeTimedFile(plainDestination, QString::fromLatin1(spec), firstCopy);
        SyncSet tree;
        tree.id = 1;
        tree.source = source;
        tree.destination = destination;
        tree.saveRevisions = true;
        tree.includeSubfolders = true;
        SyncSet plain;
        plain.id = 2;
        plain.source = plainSource;
        plain.destination = plainDestination;
        // The plain set keeps SyncSet's defaults for revisions and subfolders, and assigning the
        // list drops any sets left in gSyncSets before.
        gSyncSets = {tree, plain};
    }

    // Opens the window and waits until it shows the first set's files.
    void open()
    {
        window = std::make_unique<formRestore>();
        // The lambda reads chooserAnswer through this when the chooser runs, so a test may set the
        // answer after open().
        window->setFolderChooser([this](QWidget *, const QString &) { return chooserAnswer; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        waitUntilIdle();
    }

    // Polls up to 30000 ms while processing events, so background work and queued signals can
    // finish before the next check.
    void waitUntilIdle() { QTRY_VERIFY_WITH_TIMEOUT(!window->isWorking(), 30000); }

    template <typename T> T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    QTreeWidget *files() const { return child<QTreeWidget>("lstRestoreFiles"); }
    QTreeWidget *copies() const { return child<QTreeWidget>("lstRestoreCopies"); }

    void chooseSet(int row)
    {
        auto *sets = child<QTreeWidget>("lstRestoreSets");
        sets->setCurrentItem(sets->topLevelItem(row));
        waitUntilIdle();
    }

    // The path of a row of the files list, its folders before it.
    static QString pathOf(const QTreeWidgetItem *item)
    {
        QString path = item->text(0);
        // Walks up through the parents: "t.doc" under "deeper" under "sub" becomes
        // "sub/deeper/t.doc".
        for (const QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            path = parent->text(0) + QLatin1Char('/') + path;
        return path;
    }
    // Folder rows carry a negative number in Qt::UserRole; a file row's value is zero or more.
    static bool isFolder(const QTreeWidgetItem *item) { return item->data(0, Qt::UserRole).toInt() < 0; }
    static bool isShown(const QTreeWidgetItem *item)
    {
        // A row under a hidden folder is hidden on screen although its own flag is clear, so every
        // ancestor is checked.
        for (; item; item = item->parent())
            if (item->isHidden())
                return false;
        return true;
    }

    // Every file the list shows, as "path=copy", in the list's order.
    QStringList shownFiles() const
    {
        QStringList shown;
        // The iterator goes depth-first, each parent before its children, so the list comes out in
        // the order the window shows it.
        for (QTreeWidgetItemIterator it(files()); *it; ++it)
            if (!isFolder(*it) && isShown(*it))
                shown << pathOf(*it) + QLatin1Char('=') + (*it)->text(1);
        return shown;
    }

    QTreeWidgetItem *fileRow(const QString &path) const
    {
        for (QTreeWidgetItemIterator it(files()); *it; ++it)
            if (pathOf(*it) == path)
                return *it;
        qFatal("no row %s", qPrintable(path));
        return nullptr;
    }

    void setAsOf(int minute)
    {
        auto *asOf = child<QCheckBox>("chkRestoreAsOf");
        asOf->setChecked(true);
        // Minute -5 gives 09:55, before every copy; the box is ticked before the time is set.
        child<QDateTimeEdit>("dtpRestoreAsOf")->setDateTime(firstCopy.addSecs(qint64(minute) * 60));
    }

    void click(const char *button)
    {
        auto *found = child<QPushButton>(button);
        // Fails with the button's name instead of clicking a disabled button that would do
        // nothing.
        QVERIFY2(found->isEnabled(), button);
        QTest::mouseClick(found, Qt::LeftButton);
        waitUntilIdle();
    }

    // Declared first, so it exists before the constructor body calls config.root(), and it is
    // destroyed after window, which is declared last.
    TempConfig config;
    ScriptedMessageBoxes boxes;
    QString source;
    QString destination;
    QString plainSource;
    QString plainDestination;
    QString chosen;
    QString chooserAnswer;
    std::unique_ptr<formRestore> window;
};
