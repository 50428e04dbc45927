#include "form1.h"
#include "formsplash.h"
#include "guimessageboxes.h"
#include "instancebeacon.h"
#include "paths.h"
#include "pictures.h"
#include "programwindows.h"
#include "startup.h"
#include "terminationsignals.h"
#include "tickprobe.h"
#include "userlock.h"
#include "windowsweep.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

class AppStartupUi : public StartupUi
{
public:
    void showSplash() override { showSplashWindow(); }
    void loadMainWindow(bool silent) override
    {
        window = std::make_unique<Form1>();
        window->show();
        window->ShowForm1();
        if (silent)
            window->HideForm1();
    }
    std::unique_ptr<Form1> window;
};

QString commandLineOf(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char *argv[])
{
    settleHomeFolder();
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Harbelin"));
    app.setApplicationName(QStringLiteral("Folvex"));
    // Every window without an icon of its own, a message box among them, shows the program's.
    app.setWindowIcon(Pictures::windowIcon());

    GuiMessageBoxes boxes;
    UserLock instance(instanceLockName());
    if (!instance.tryLock()) {
        if (instance.failure().isEmpty()) {
            // Another instance runs: started by the user, this brings it to the front; the
            // session's silent start stays silent.
            if (!isSilentStart(commandLineOf(app.arguments())))
                InstanceBeacon::askToShow(InstanceBeacon::socketPath());
            return 0;
        }
        // With no lock there is no telling whether Folvex already runs; say why it cannot
        // start rather than end without a word.
        const QString text = QStringLiteral("Folvex cannot start: its instance lock cannot be taken (") +
                             instance.failure() + QStringLiteral(").");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        setMessageBoxService(&boxes);
        showMessage(text, MessageIcon::Warning);
        return 1;
    }

    setMessageBoxService(&boxes);

    // The program lives in the notification area: it ends through its exit sequence only.
    app.setQuitOnLastWindowClosed(false);
    TerminationSignals terminationSignals;

    AppStartupUi ui;
    // A signal during start-up is kept until the main window is ready for it. Start-up must
    // not wait on the user meanwhile: its open box is closed and later ones are not shown.
    bool started = false;
    bool endRequested = false;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app, [&] {
        if (started) {
            ui.window->endProgram();
        } else {
            endRequested = true;
            setMessageBoxService(nullptr);
            closeMessageBoxes();
        }
    });
    runStartup(commandLineOf(app.arguments()), ui);
    Form1 *form1 = ui.window.get();
    // A box raised while no window of the program is active belongs to the main window.
    boxes.setParentWindow(form1);
    connectProgramWindows(form1);
    QObject::connect(form1, &Form1::exitCompleted, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form1, &Form1::endProgram);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, form1, &Form1::finishBeforeQuit);
    InstanceBeacon beacon;
    QObject::connect(&beacon, &InstanceBeacon::showRequested, form1, &Form1::ShowForm1);
    beacon.listen(InstanceBeacon::socketPath());
    // Inert unless the benchmarks ask for it through the environment.
    const auto tickProbe = TickProbe::startIfRequested(form1);
    started = true;
    if (endRequested)
        form1->endProgram();
    const int result = app.exec();
    setMessageBoxService(nullptr);
    return result;
}
