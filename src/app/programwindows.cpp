#include "programwindows.h"

#include "autostarts.h"
#include "form1.h"
#include "formabout.h"
#include "formadvsettings.h"
#include "formrestore.h"
#include "formrunhistory.h"
#include "formsettings.h"

#include <QObject>
#include <QPointer>

void connectProgramWindows(Form1 *form1)
{
    const auto openSettings = [form1](int page) {
        formSettings dialog(form1);
        dialog.showPage(page);
        QObject::connect(&dialog, &formSettings::syncStateChanged, form1, &Form1::applySettings);
        // The sets whose copies may be stale may have changed.
        if (dialog.exec() == QDialog::Accepted)
            form1->refreshRunStatus();
    };
    QObject::connect(form1, &Form1::settingsRequested, form1, [openSettings] { openSettings(0); });
    QObject::connect(form1, &Form1::setsRequested, form1,
                     [openSettings] { openSettings(formSettings::SetsPage); });
    QObject::connect(form1, &Form1::advancedSettingsRequested, form1, [form1] {
        formAdvSettings dialog(form1);
        QObject::connect(&dialog, &formAdvSettings::quickSyncImageChanged, form1,
                         &Form1::setQuickSyncTrayImage);
        // The days after which a set counts as stale may have changed, and the quiet time of
        // the sets copied soon after their changes.
        if (dialog.exec() == QDialog::Accepted) {
            form1->refreshRunStatus();
            form1->autoStarts().applySettings();
        }
    });
    QObject::connect(form1, &Form1::historyRequested, form1, [form1] {
        formRunHistory dialog(form1);
        QObject::connect(&form1->syncCommand(), &SyncCommand::historyChanged, &dialog,
                         &formRunHistory::reload);
        dialog.exec();
    });
    QObject::connect(form1, &Form1::restoreRequested, form1, [form1] {
        // One Restore window at a time: the tray menu, open while it is, brings it forward.
        static QPointer<formRestore> open;
        if (open) {
            open->raise();
            open->activateWindow();
            return;
        }
        formRestore dialog(form1);
        open = &dialog;
        dialog.exec();
    });
    QObject::connect(form1, &Form1::aboutRequested, form1, [form1] {
        formAbout dialog(form1);
        dialog.exec();
    });
}
