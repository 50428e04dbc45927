#pragma once

#include <QDialog>

class EditorHeader;
class QLineEdit;
class QPushButton;

// The set editor: asks for a source and a destination, offers pickers for both and checks
// the pair. It hands its result back in Tag ("CANCEL", or source, the field separator and
// destination) and hides itself; the caller reads Tag and deletes it.
class formNewSet : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Tag READ tag WRITE setTag)

public:
    explicit formNewSet(QWidget *parent = nullptr);

    static QString cancelTag();

    void setHeader(const QString &caption, const QString &description, const QString &iconPath);
    void setPaths(const QString &source, const QString &destination);

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // The message that refuses the pair, or "" when it is accepted.
    static QString checkPair(const QString &source, const QString &destination);

public slots:
    // OK: the pair is checked first and the editor stays open when it is refused.
    void accept() override;
    void reject() override;

private:
    bool previewKey(QKeyEvent *key);
    void browseFile(QLineEdit *box, bool forSource);
    void browseFolder(QLineEdit *box, const QString &title);

    EditorHeader *m_header;
    QLineEdit *m_txtSource;
    QLineEdit *m_txtDestination;
    QPushButton *m_cmdOK;
    QString m_tag;
};
