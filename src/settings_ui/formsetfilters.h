#pragma once

#include "editordialog.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The filter editor: the filters of one kind of one set, one per line. Tag: the field
// separator alone for Cancel, otherwise the filters joined with ";" ("" for none).
class formSetFilters : public EditorDialog
{
    Q_OBJECT

public:
    explicit formSetFilters(QWidget *parent = nullptr);

    static QString cancelTag();

    void setSetInformation(const QString &source, const QString &destination);
    void setFiltersCaption(const QString &caption);
    void addFilters(const QStringList &filters);
    // Whether the list may hold folder patterns (ending with the separator): an exclusion
    // list may, since a folder can be left out of a set; an inclusion list may not.
    void setFolderPatternsAllowed(bool allowed) { m_folderPatternsAllowed = allowed; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QPushButton *defaultButton() const override { return m_defaultButton; }

private:
    void addFilter();
    void removeFilter();
    void makeDefault(QPushButton *button);
    // False, after telling the user why, when pattern names folders and the list may not.
    bool patternAllowed(const QString &pattern);

    QLineEdit *m_txtSource;
    QLineEdit *m_txtDestination;
    QGroupBox *m_frmFilters;
    QListWidget *m_lstFilters;
    QLineEdit *m_txtAdd;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdRemove;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    // OK at first; the add button while the add box has the focus; none once it has left.
    QPushButton *m_defaultButton = nullptr;
    bool m_folderPatternsAllowed = false;
};
