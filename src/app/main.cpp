#include "eventlog.h"
#include "globals.h"
#include "guimessageboxes.h"
#include "startup.h"
#include "userlock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

namespace {

// Stands in for the main window until it exists.
class PlaceholderWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent *event) override
    {
        logEvent(EventCode::Shutdown);
        event->accept();
    }
};

class AppStartupUi : public StartupUi
{
public:
    void showSplash() override {}
    void loadMainWindow(bool silent) override
    {
        window.setWindowTitle(QStringLiteral("Folvex"));
        window.resize(399, 363);
        window.show();
        if (silent)
            window.hide();
    }
    PlaceholderWindow window;
};

QString commandLineOf(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Harbelin"));
    app.setApplicationName(QStringLiteral("Folvex"));

    UserLock instance(instanceLockName());
    if (!instance.tryLock())
        return 0;

    GuiMessageBoxes boxes;
    setMessageBoxService(&boxes);

    AppStartupUi ui;
    runStartup(commandLineOf(app.arguments()), ui);
    const int result = app.exec();
    setMessageBoxService(nullptr);
    return result;
}
