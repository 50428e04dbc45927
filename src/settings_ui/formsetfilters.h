#pragma once

#include <QDialog>

class EditorHeader;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The filter editor: the filters of one kind of one set, one per line. It hands its result
// back in Tag (the field separator alone for Cancel, otherwise the filters joined with ";")
// and hides itself; the caller reads Tag and deletes it.
class formSetFilters : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString Tag READ tag WRITE setTag)

public:
    explicit formSetFilters(QWidget *parent = nullptr);

    static QString cancelTag();

    void setHeader(const QString &caption, const QString &description, const QString &iconPath);
    void setSetInformation(const QString &source, const QString &destination);
    void setFiltersCaption(const QString &caption);
    void addFilters(const QStringList &filters);

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool previewKey(QKeyEvent *key);
    void addFilter();
    void removeFilter();
    void makeDefault(QPushButton *button);

    EditorHeader *m_header;
    QLineEdit *m_txtSource;
    QLineEdit *m_txtDestination;
    QGroupBox *m_frmFilters;
    QListWidget *m_lstFilters;
    QLineEdit *m_txtAdd;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdRemove;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    // The button Enter presses when no button has the focus; none once the add box has lost it.
    QPushButton *m_defaultButton = nullptr;
    QString m_tag;
};
