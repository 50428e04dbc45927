#pragma once

#include <QDialog>

class EditorHeader;
class QPushButton;

// What the set and filter editors share. An editor hands its result back in Tag and hides
// itself; the caller reads Tag and deletes the editor. It leaves only through its buttons,
// F1 opens its help page, and Enter presses the focused button, else its default one.
class EditorDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Tag READ tag WRITE setTag)

public:
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    void setHeader(const QString &caption, const QString &description, const QString &iconPath);

    // Runs the editor; afterwards the control that had the focus before (the button that
    // opened it) has it again, with its focus mark showing.
    int exec() override;

public slots:
    // Cancel and Escape: Tag becomes the cancel mark.
    void reject() override;

protected:
    EditorDialog(const QString &cancelTag, qint32 helpContext, QWidget *parent);

    EditorHeader *header() const { return m_header; }
    // OK: hands result back.
    void finish(const QString &result);
    // The button Enter presses when no button has the focus; none gives nothing to press.
    virtual QPushButton *defaultButton() const = 0;
    // The size the editor is drawn with; a height of 0 is the height its contents need.
    void setDesignedSize(const QSize &size) { m_designedSize = size; }
    void showEvent(QShowEvent *event) override;

private:
    bool previewKey(QKeyEvent *key);

    EditorHeader *m_header;
    QString m_cancelTag;
    qint32 m_helpContext;
    // Until OK, every way out counts as Cancel.
    QString m_tag;
    QSize m_designedSize;
};
