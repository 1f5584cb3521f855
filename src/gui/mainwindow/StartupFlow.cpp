#include "StartupFlow.h"
#include "MainWindow.h"
#include "Splash.h"
#include "core/AppState.h"
#include "core/DatabaseSet.h"
#include "gui/jobinfo/DatabaseImportWindow.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QPointer>

namespace plenara {

namespace {

QPointer<frmMain>& mainWindow()
{
    static QPointer<frmMain> w;
    return w;
}

} // namespace

void HandOver(const QStringList& arguments)
{
    auto continueStartup = [arguments] { StartupContinuation(arguments); };
    if (!ReadNoShowDatabaseDialog()) {
        if (TakeInstanceLockOrTell() != InitResult::Ok) {
            QCoreApplication::exit(1);
            return;
        }
        // An interrupted import is put back before the window offers another.
        if (!SettleInterruptedSet()) {
            QCoreApplication::exit(1);
            return;
        }
        // An import that went in before a kill is told, and not offered again.
        if (TellFinishedImport()) {
            WriteNoShowDatabaseDialog(true);
            ForgetFinishedImport();
            ClearStaleTemporaries();
            continueStartup();
            return;
        }
        ClearStaleTemporaries();
        auto* window = new frmDatabases(continueStartup);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QCoreApplication::processEvents();
        return;
    }
    continueStartup();
}

frmMain* StartupContinuation(const QStringList& arguments)
{
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QCoreApplication::processEvents();
    const InitResult result = InitApp(arguments, [] {
        if (frmMain* w = mainWindow())
            w->relayoutMainBar();
    });
    QCoreApplication::processEvents();
    if (result != InitResult::Ok) {
        splash->close();
        // Nothing is open that could be lost; the event loop, if any, ends.
        QCoreApplication::exit(1);
        return nullptr;
    }
    auto* w = new frmMain;
    w->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow() = w;
    w->load(splash);
    w->showAtSavedPlace();
    return w;
}

frmMain* RunningMainWindow()
{
    return mainWindow();
}

} // namespace plenara
