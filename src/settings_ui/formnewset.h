#pragma once

#include "editordialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The set editor: asks for a source and a destination, offers pickers for both and checks
// the pair. Tag: "CANCEL", or the source, the field separator and the destination, followed
// by the separator and subfoldersMark() when the set includes subfolders; a set copied soon
// after its files change has a fourth field, soonMark() (its third "False" without subfolders).
class formNewSet : public EditorDialog
{
    Q_OBJECT

public:
    explicit formNewSet(QWidget *parent = nullptr);

    static QString cancelTag();
    // The third field of Tag for a set that includes subfolders; a set without it has two.
    static QString subfoldersMark();
    static QString soonMark();

    void setPaths(const QString &source, const QString &destination);
    // Checks "Include subfolders" (shown while the source is a folder). A set that enters
    // subfolders is refused by OK when its folders lie inside each other.
    void setIncludeSubfolders(bool includeSubfolders);
    // Checks "Copy soon after its files change".
    void setCopySoonAfterChange(bool soon);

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
    // Only a folder source has subfolders: the box follows the source box.
    void showSubfoldersFor(const QString &source);

    QLineEdit *m_txtSource;
    QLineEdit *m_txtDestination;
    QCheckBox *m_chkSubfolders;
    QCheckBox *m_chkSoon;
    QPushButton *m_cmdOK;
    // The user's choice, kept while a file source greys the box out and shows it unchecked,
    // so that typing a folder path letter by letter does not lose it.
    bool m_includeSubfolders = false;
};
