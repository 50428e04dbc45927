/*
 * Carries what the set and filter editors share: the Tag result, sizing when shown, focus given
 * back after exec, and a key preview that handles F1, unclaimed access keys and Enter before any
 * control sees them. A subclass builds its controls, calls setHeader and setDesignedSize, and ends
 * with finish for OK. Every other way out runs through reject, which writes the cancel mark into
 * Tag.
 */
#include "editordialog.h"

#include "dialoghelpers.h"
#include "editorheader.h"
#include "fontscale.h"
#include "helpviewer.h"
#include "keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

EditorDialog::EditorDialog(const QString &cancelTag, qint32 helpContext, QWidget *parent)
    : QDialog(parent), m_header(new EditorHeader(this)), m_cancelTag(cancelTag), m_helpContext(helpContext),
      m_tag(cancelTag)
{
    removeCloseCommand(this);
    // The preview sees each key before the focused control; a true return swallows the key, a
    // false one lets it go on as usual.
    installKeyPreview(this, [this](QKeyEvent *key) { return previewKey(key); });
}

void EditorDialog::setHeader(const QString &caption, const QString &description, const QString &iconPath)
{
    m_header->setHeader(caption, description, iconPath);
}

int EditorDialog::exec()
{
    // Taken before QDialog::exec moves the focus into the editor; the QPointer turns null if that
    // control is deleted while the editor runs.
    const QPointer<QWidget> opener = QApplication::focusWidget();
    const int result = QDialog::exec();
    giveVisibleFocus(opener);
    return result;
}

void EditorDialog::showEvent(QShowEvent *event)
{
    // Sized only now: the caller has set the header's description, which may take two lines.
    fixSizeToFont(this, m_designedSize);
    QDialog::showEvent(event);
}

void EditorDialog::reject()
{
    m_tag = m_cancelTag;
    QDialog::reject();
}

void EditorDialog::finish(const QString &result)
{
    m_tag = result;
    QDialog::accept();
}

bool EditorDialog::previewKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_F1) {
        showHelp(this, m_helpContext);
        return true;
    }
    // An access key that reaches here is one no enabled control claimed: it does nothing.
    if (isUnclaimedAccessKey(key))
        return true;
    // A focused button is clicked first; only when none has the focus does the default button get
    // Enter. Enter is swallowed either way, so with a null default button nothing is pressed.
    if (isEnterKey(key)) {
        if (!clickFocusedButton(this) && defaultButton())
            defaultButton()->click();
        return true;
    }
    return false;
}
