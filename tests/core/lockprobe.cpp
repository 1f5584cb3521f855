// A start's lock step in a process of its own, so that a test can run it as another
// user, beside another holder, or several at once. The data folder comes from
// PLENARA_DATA_ROOT. Prints each message shown as "message <text>", then
// "result <InitResult>"; with the argument "hold" a start that took the lock prints
// "holding" and keeps it until its standard input closes; with "ready" it prints
// "ready" first and takes the lock only when a line comes in, so that several start
// at the same moment.
#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Prompter.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <cstdio>

using namespace plenara;

namespace {

class PrintingPrompter : public Prompter {
public:
    Answer ask(const QString& text, Buttons, Icon) override
    {
        std::printf("message %s\n", qPrintable(text));
        return Answer::Ok;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    PrintingPrompter prompter;
    app().prompter = &prompter;
    app().DataFolder = DataFolderPath();
    if (QCoreApplication::arguments().contains(QStringLiteral("ready"))) {
        std::printf("ready\n");
        std::fflush(stdout);
        for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
        }
    }
    const InitResult result = TakeInstanceLockOrTell();
    std::printf("result %d\n", int(result));
    if (result == InitResult::Ok && QCoreApplication::arguments().contains(QStringLiteral("hold"))) {
        std::printf("holding\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    std::fflush(stdout);
    return 0;
}
