#include "editordialog.h"

#include "dialoghelpers.h"
#include "editorheader.h"
#include "helpviewer.h"
#include "keypreview.h"

#include <QKeyEvent>
#include <QPushButton>

EditorDialog::EditorDialog(const QString &cancelTag, qint32 helpContext, QWidget *parent)
    : QDialog(parent), m_header(new EditorHeader(this)), m_cancelTag(cancelTag), m_helpContext(helpContext),
      m_tag(cancelTag)
{
    removeCloseCommand(this);
    installKeyPreview(this, [this](QKeyEvent *key) { return previewKey(key); });
}

void EditorDialog::setHeader(const QString &caption, const QString &description, const QString &iconPath)
{
    m_header->setHeader(caption, description, iconPath);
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
    if (isEnterKey(key)) {
        if (!clickFocusedButton(this) && defaultButton())
            defaultButton()->click();
        return true;
    }
    return false;
}
