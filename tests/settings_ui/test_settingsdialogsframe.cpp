#include "formadvsettings.h"
#include "formsettings.h"
#include "scriptedmessageboxes.h"
#include "tempconfig.h"

#include <QPushButton>
#include <QTest>

#include <memory>

// What the two settings dialogs share around their pages: the outer size and the OK and
// Cancel buttons at their foot.
class TestSettingsDialogsFrame : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_config = std::make_unique<TempConfig>();
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
    }
    void cleanup()
    {
        m_boxes.reset();
        m_config.reset();
    }
    void outerSize_data();
    void outerSize();
    void buttonsStandApartAlike();

private:
    static std::unique_ptr<QDialog> makeDialog(const QString &name)
    {
        if (name == QLatin1String("formSettings"))
            return std::make_unique<formSettings>();
        return std::make_unique<formAdvSettings>();
    }
    // The room between OK and Cancel, once the dialog is laid out.
    static int buttonGap(QDialog &dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return -1;
        const auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        const auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        return cancel->geometry().left() - ok->geometry().right() - 1;
    }

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
};

void TestSettingsDialogsFrame::outerSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("settings") << "formSettings";
    QTest::newRow("advanced settings") << "formAdvSettings";
}

void TestSettingsDialogsFrame::outerSize()
{
    QFETCH(QString, name);
    const std::unique_ptr<QDialog> dialog = makeDialog(name);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Without a window manager's frame the window itself has the outer size.
    QCOMPARE(dialog->frameGeometry().size(), QSize(591, 401));
}

void TestSettingsDialogsFrame::buttonsStandApartAlike()
{
    const std::unique_ptr<QDialog> settings = makeDialog(QStringLiteral("formSettings"));
    const std::unique_ptr<QDialog> advanced = makeDialog(QStringLiteral("formAdvSettings"));
    const int settingsGap = buttonGap(*settings);
    QVERIFY(settingsGap > 0);
    QCOMPARE(buttonGap(*advanced), settingsGap);
}

QTEST_MAIN(TestSettingsDialogsFrame)
#include "test_settingsdialogsframe.moc"
