#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Prompter.h"
#include "core/Startup.h"
#include "gui/mainwindow/MessageBoxPrompter.h"
#include "gui/mainwindow/OverrideBusyCursor.h"
#include "gui/mainwindow/StartupFlow.h"

#include <QApplication>
#include <QTimer>

using namespace plenara;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProgramTitle());
    // The exit check decides when the program ends, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageBoxPrompter prompter;
    app().prompter = &prompter;
    OverrideBusyCursor busyCursor;
    app().busyCursor = &busyCursor;
    app().DataFolder = DataFolderPath();

    const QStringList arguments = QCoreApplication::arguments();
    // The hand-over runs inside the event loop, so that its exit requests end it.
    QTimer::singleShot(0, &application, [arguments] { HandOver(arguments); });
    const int code = QApplication::exec();
    CloseDatabases();
    ReleaseInstanceLock();
    return code;
}
