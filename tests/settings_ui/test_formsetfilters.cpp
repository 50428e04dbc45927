/*
 * Drives the filter-list editor dialog through its widgets with Qt Test. It checks keyboard focus
 * and the default button, adding and removing patterns, and what the dialog hands back in its
 * "Tag" property. Each test gets a fresh editor and a fresh ScriptedMessageBoxes from init. Tests
 * read back the texts and icons of the boxes the editor raised, and they set the answer to the
 * next question beforehand. Widgets are found by object name through control<T>, so renaming one
 * in the form breaks these lookups. OK joins the rows with ";" in list order, while Cancel, Escape
 * or a refused folder pattern leave the cancel mark instead.
 */
#include "formsetfilters.h"
#include "scriptedmessageboxes.h"
#include "settingstesting.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The full text expected when a pattern ending in "/" is refused. It is compared whole, so any
// wording change in the dialog must be copied here.
const QString folderPatternRefused = QStringLiteral(
    "A pattern ending with \"/\" names folders; folders can only be excluded. Remove the \"/\" to include "
    "files by name, or add the pattern to the exclusion list.");

} // namespace

class TestFormSetFilters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensInThePatternBox();
    void okHasAnAccessKey();
    void okHandsBackTheFilters_data();
    void okHandsBackTheFilters();
    void cancelAndEscapeHandBackTheCancelMark_data();
    void cancelAndEscapeHandBackTheCancelMark();
    void addTakesTheTrimmedText();
    void addWithNothingTyped();
    void addAcceptsDuplicates();
    void addBoxMovesTheDefaultButton();
    void enterInTheAddBoxAdds();
    void removeMessages_data();
    void removeMessages();
    void f1OpensFilterHelp();
    void addTakesFolderPatternsOnlyForExclusion_data();
    void addTakesFolderPatternsOnlyForExclusion();
    void okTakesFolderPatternsOnlyForExclusion_data();
    void okTakesFolderPatternsOnlyForExclusion();

private:
    // Each helper looks the child up by name on every call, so it always reaches the widgets of
    // the editor that the current init built.
    QListWidget *lstFilters() const { return control<QListWidget>(m_editor.get(), "lstFilters"); }
    QLineEdit *txtAdd() const { return control<QLineEdit>(m_editor.get(), "txtAdd"); }
    QPushButton *button(const char *name) const { return control<QPushButton>(m_editor.get(), name); }
    QStringList lines() const;

    // init creates this before the editor and cleanup resets it after the editor, so it is in
    // place for the editor's whole life.
    QScopedPointer<ScriptedMessageBoxes> m_boxes;
    QScopedPointer<formSetFilters> m_editor;
};

void TestFormSetFilters::init()
{
    m_boxes.reset(new ScriptedMessageBoxes);
    m_editor.reset(new formSetFilters);
    m_editor->show();
    // Waiting for the window to become active gives it keyboard focus. The focus and key tests
    // rely on that, and without it focusWidget could be null.
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
}

void TestFormSetFilters::cleanup()
{
    m_editor.reset();
    m_boxes.reset();
}

// Reads the rows top to bottom, so comparisons check order and duplicates as well as content. An
// empty list gives an empty result.
QStringList TestFormSetFilters::lines() const
{
    QStringList result;
    for (int row = 0; row < lstFilters()->count(); ++row)
        result.append(lstFilters()->item(row)->text());
    return result;
}

void TestFormSetFilters::opensInThePatternBox()
{
    // Typing starts in the pattern box, where Enter adds the pattern.
    QCOMPARE(QApplication::focusWidget(), txtAdd());
    // cmdAdd must be the default button while the pattern box has focus, so Return adds the
    // pattern rather than pressing OK and closing.
    QVERIFY(button("cmdAdd")->isDefault());
    QVERIFY(!button("cmdOK")->isDefault());
    QTest::keyClicks(txtAdd(), QStringLiteral("*.txt"));
    QTest::keyClick(txtAdd(), Qt::Key_Return);
    QCOMPARE(lines(), QStringList{QStringLiteral("*.txt")});
    QVERIFY(m_editor->isVisible());
    // The tab order goes on as it was.
    button("cmdCancel")->setFocus();
    const QList<QWidget *> order{button("cmdCancel"),
                                 control<QWidget>(m_editor.get(), "txtSource"),
                                 control<QWidget>(m_editor.get(), "txtDestination"),
                                 button("cmdOK"),
                                 lstFilters(),
                                 txtAdd(),
                                 button("cmdAdd"),
                                 button("cmdRemove")};
    // Starts at 1 because order[0] is where focus was just put. Each Tab must then land on the
    // next widget, eight widgets in all.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
}

void TestFormSetFilters::okHasAnAccessKey()
{
    QCOMPARE(button("cmdOK")->text(), QStringLiteral("&OK"));
    m_editor->addFilters({QStringLiteral("*.doc")});
    // The event carries the text "o". The empty pattern box checked below shows that Alt+O was
    // taken as OK's accelerator and not typed.
    QTest::sendKeyEvent(QTest::Click, txtAdd(), Qt::Key_O, QStringLiteral("o"), Qt::AltModifier);
    QTRY_VERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->property("Tag").toString(), QStringLiteral("*.doc"));
    QVERIFY(txtAdd()->text().isEmpty());
}

void TestFormSetFilters::okHandsBackTheFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("tag");
    // With no rows the Tag is empty. With "*.txt" then "*.doc" it is "*.txt;*.doc", joined in list
    // order with no trailing separator.
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("two, in list order") << QStringList{"*.txt", "*.doc"} << "*.txt;*.doc";
}

void TestFormSetFilters::okHandsBackTheFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QString, tag);
    m_editor->addFilters(filters);
    button("cmdOK")->click();
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(m_editor->property("Tag").toString(), tag);
}

void TestFormSetFilters::cancelAndEscapeHandBackTheCancelMark_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestFormSetFilters::cancelAndEscapeHandBackTheCancelMark()
{
    QFETCH(bool, escape);
    m_editor->addFilters({"*.txt"});
    if (escape)
        QTest::keyClick(lstFilters(), Qt::Key_Escape);
    else
        button("cmdCancel")->click();
    QVERIFY(!m_editor->isVisible());
    // Both Cancel and Escape leave the same one-character cancel mark in Tag instead of the filter
    // text, even though a filter was in the list.
    QCOMPARE(m_editor->property("Tag").toString(), QString(QChar(0x19)));
}

void TestFormSetFilters::addTakesTheTrimmedText()
{
    txtAdd()->setFocus();
    QTest::keyClicks(txtAdd(), QStringLiteral("  *.txt "));
    // The box already reads "*.txt" while typing, so the spaces are dropped before Add is ever
    // pressed.
    QCOMPARE(txtAdd()->text(), QStringLiteral("*.txt"));
    button("cmdAdd")->click();
    QCOMPARE(lines(), QStringList{"*.txt"});
    // A successful add empties the pattern box and raises no message box.
    QCOMPARE(txtAdd()->text(), QString());
    QVERIFY(m_boxes->texts().isEmpty());
}

void TestFormSetFilters::addWithNothingTyped()
{
    QTest::keyClicks(txtAdd(), QStringLiteral("   "));
    button("cmdAdd")->click();
    // Spaces alone count as nothing. Add gives one Information box and leaves the list unchanged.
    QCOMPARE(m_boxes->texts(), QStringList{"Nothing entered."});
    QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Information);
    QVERIFY(lines().isEmpty());
}

void TestFormSetFilters::addAcceptsDuplicates()
{
    for (int i = 0; i < 2; ++i) {
        txtAdd()->setText(QStringLiteral("*.TXT"));
        button("cmdAdd")->click();
    }
    // No duplicate check and no case folding: the same pattern added twice gives two rows, each
    // keeping its case.
    QCOMPARE(lines(), QStringList({"*.TXT", "*.TXT"}));
}

void TestFormSetFilters::addBoxMovesTheDefaultButton()
{
    txtAdd()->setFocus();
    QVERIFY(button("cmdAdd")->isDefault());
    QVERIFY(!button("cmdOK")->isDefault());

    // The default button follows focus. Once focus leaves the pattern box, neither Add nor OK is
    // the default.
    lstFilters()->setFocus();
    QVERIFY(!button("cmdAdd")->isDefault());
    QVERIFY(!button("cmdOK")->isDefault());
    // With no default button, Enter outside a button does nothing.
    m_editor->addFilters({"*.txt"});
    // With no default button, Return in the list neither closes the dialog nor changes the rows.
    QTest::keyClick(lstFilters(), Qt::Key_Return);
    QVERIFY(m_editor->isVisible());
    QCOMPARE(lines(), QStringList{"*.txt"});
}

void TestFormSetFilters::enterInTheAddBoxAdds()
{
    txtAdd()->setFocus();
    QTest::keyClicks(txtAdd(), QStringLiteral("*.log"));
    QTest::keyClick(txtAdd(), Qt::Key_Return);
    QCOMPARE(lines(), QStringList{"*.log"});
    // Return adds exactly as the Add button does: the box is emptied and the dialog stays open.
    QCOMPARE(txtAdd()->text(), QString());
    QVERIFY(m_editor->isVisible());
}

void TestFormSetFilters::removeMessages_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("deleteKey");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    const QStringList two{"*.txt", "*.doc"};
    const QString question = QStringLiteral("Are you sure you wish to remove the selected filter?");
    QTest::newRow("empty list") << QStringList() << -1 << true << false << "No filters to remove."
                                << QStringList();
    QTest::newRow("nothing selected")
        << two << -1 << true << false << "No filters selected to remove." << two;
    QTest::newRow("answered Yes") << two << 0 << true << false << question << QStringList{"*.doc"};
    QTest::newRow("answered No") << two << 0 << false << false << question << two;
    QTest::newRow("Delete key, answered Yes") << two << 1 << true << true << question << QStringList{"*.txt"};
    QTest::newRow("Delete key, nothing selected")
        << two << -1 << true << true << "No filters selected to remove." << two;
}

void TestFormSetFilters::removeMessages()
{
    QFETCH(QStringList, filters);
    QFETCH(int, selected);
    QFETCH(bool, answerYes);
    QFETCH(bool, deleteKey);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    m_editor->addFilters(filters);
    if (selected >= 0)
        lstFilters()->setCurrentRow(selected);
    // The answer is queued before the remove action because any question is asked during that
    // click or key. It is queued even for rows where no question comes.
    m_boxes->answerNext(answerYes ? MessageAnswer::Yes : MessageAnswer::No);
    if (deleteKey)
        QTest::keyClick(lstFilters(), Qt::Key_Delete);
    else
        button("cmdRemove")->click();

    QCOMPARE(m_boxes->texts(), QStringList{message});
    // A question is asked exactly when a row is selected. With an empty list or no selection an
    // Information box is shown instead, and nothing is removed.
    const bool question = selected >= 0;
    QCOMPARE(m_boxes->shown().first().icon, question ? MessageIcon::Question : MessageIcon::Information);
    QCOMPARE(lines(), remaining);
    // After a removal, no row is left selected.
    if (question && answerYes)
        QVERIFY(lstFilters()->selectedItems().isEmpty());
}

void TestFormSetFilters::f1OpensFilterHelp()
{
    HelpRequests help;
    // F1 in the list must request help number 9, once. HelpRequests collects the numbers requested
    // while it exists.
    QTest::keyClick(lstFilters(), Qt::Key_F1);
    QCOMPARE(help.numbers, QList<qint32>{9});
}

void TestFormSetFilters::addTakesFolderPatternsOnlyForExclusion_data()
{
    QTest::addColumn<bool>("exclusion");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("refused");
    QTest::newRow("inclusion, a folder") << false << "node_modules/" << true;
    QTest::newRow("inclusion, a hidden folder") << false << ".cache/" << true;
    QTest::newRow("inclusion, a file pattern") << false << "*.txt" << false;
    QTest::newRow("inclusion, a slash inside") << false << "a/b" << false;
    QTest::newRow("exclusion, a folder") << true << "node_modules/" << false;
    QTest::newRow("exclusion, a file pattern") << true << "*.tmp" << false;
}

void TestFormSetFilters::addTakesFolderPatternsOnlyForExclusion()
{
    QFETCH(bool, exclusion);
    QFETCH(QString, pattern);
    QFETCH(bool, refused);
    // Passing true stands for an exclusion list, where folder patterns are allowed.
    m_editor->setFolderPatternsAllowed(exclusion);
    txtAdd()->setFocus();
    QTest::keyClicks(txtAdd(), pattern);
    QTest::keyClick(txtAdd(), Qt::Key_Return);
    QVERIFY(m_editor->isVisible());
    // When a pattern is refused, one Information box appears and no row is added. The dialog stays
    // open, and the text stays in the box so it can be edited.
    if (refused) {
        QCOMPARE(m_boxes->texts(), QStringList{folderPatternRefused});
        QCOMPARE(m_boxes->shown().first().icon, MessageIcon::Information);
        QVERIFY(lines().isEmpty());
        // The pattern stays in the box, ready to be mended.
        QCOMPARE(txtAdd()->text(), pattern);
    } else {
        QVERIFY(m_boxes->texts().isEmpty());
        QCOMPARE(lines(), QStringList{pattern});
    }
}

void TestFormSetFilters::okTakesFolderPatternsOnlyForExclusion_data()
{
    QTest::addColumn<bool>("exclusion");
    QTest::newRow("inclusion") << false;
    QTest::newRow("exclusion") << true;
}

void TestFormSetFilters::okTakesFolderPatternsOnlyForExclusion()
{
    QFETCH(bool, exclusion);
    // As a list written into the set file by hand may come in.
    m_editor->setFolderPatternsAllowed(exclusion);
    // The rows are put in directly, past the Add check, so OK itself must check the whole list.
    m_editor->addFilters({"*.txt", "build/"});
    button("cmdOK")->click();
    if (exclusion) {
        QVERIFY(m_boxes->texts().isEmpty());
        QVERIFY(!m_editor->isVisible());
        QCOMPARE(m_editor->property("Tag").toString(), QStringLiteral("*.txt;build/"));
    } else {
        // In inclusion mode OK refuses with the same message and the dialog stays open. Tag still
        // holds the cancel mark and the rows are left as they were.
        QCOMPARE(m_boxes->texts(), QStringList{folderPatternRefused});
        QVERIFY(m_editor->isVisible());
        QCOMPARE(m_editor->property("Tag").toString(), QString(QChar(0x19)));
        QCOMPARE(lines(), QStringList({"*.txt", "build/"}));
    }
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormSetFilters)
#include "test_formsetfilters.moc"
