#pragma once
// The backup run behind the dialog's Backup button: where the archive goes (a
// file chosen in the save dialog, or a CD), compaction, the archive written from
// copies the compaction keeps (each database one committed state) to a temporary
// name beside its target and put in place only once written (and verified, each
// database opened from it and checked, when asked), the CD burn and its read-back,
// and the databases opened again after every outcome.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace plenara {

class FileChooser;
class ZipComponent;
class cSimpleCDBurner;

struct BackupOptions {
    bool groups[3] = {true, true, true};
    bool protect = false;
    QString password;
    bool span = true;
    bool verify = true;
    bool toCD = false;
};

// What the run shows while it works: the progress panel and its step text.
class BackupView {
public:
    virtual ~BackupView() = default;
    virtual void showProgress(bool shown) = 0;
    virtual void setStep(const QString& text) = 0;
};

class BackupRun {
public:
    BackupRun(ZipComponent& zip, FileChooser& chooser, BackupView& view);

    // The clock of the default name; the system clock unless a test sets one.
    std::function<QDateTime()> clock;
    // Makes the CD recorder of a run; xorriso on the settings' target unless set.
    std::function<std::unique_ptr<cSimpleCDBurner>()> makeBurner;

    // The whole run; every message goes through the prompter. Never throws
    // (DebugMode aside): a failure is logged and the databases are opened again.
    // The page on screen is written first; when it cannot be, nothing runs.
    void run(const BackupOptions& options);

    // The message when protection is on with an empty password.
    static QString EmptyPasswordMessage();

private:
    void runSteps(const BackupOptions& options, QString& temp);
    bool chooseTarget(QString& path);

    ZipComponent& m_zip;
    FileChooser& m_chooser;
    BackupView& m_view;
};

} // namespace plenara
