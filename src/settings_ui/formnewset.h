#pragma once

#include "editordialog.h"

class QLineEdit;
class QPushButton;

// The set editor: asks for a source and a destination, offers pickers for both and checks
// the pair. Tag: "CANCEL", or the source, the field separator and the destination.
class formNewSet : public EditorDialog
{
    Q_OBJECT

public:
    explicit formNewSet(QWidget *parent = nullptr);

    static QString cancelTag();

    void setPaths(const QString &source, const QString &destination);
    // The set enters subfolders: OK then also refuses folders that lie inside each other.
    void setIncludeSubfolders(bool includeSubfolders) { m_includeSubfolders = includeSubfolders; }

    // The message that refuses the pair, or "" when it is accepted.
    static QString checkPair(const QString &source, const QString &destination,
                             bool includeSubfolders = false);

public slots:
    // OK: the pair is checked first and the editor stays open when it is refused.
    void accept() override;

protected:
    QPushButton *defaultButton() const override { return m_cmdOK; }
    void showEvent(QShowEvent *event) override;

private:
    void browseFile(QLineEdit *box, bool forSource);
    void browseFolder(QLineEdit *box, const QString &title);

    QLineEdit *m_txtSource;
    QLineEdit *m_txtDestination;
    QPushButton *m_cmdOK;
    bool m_includeSubfolders = false;
};
