#pragma once
// The main window's dialogs as the dispatcher reaches them (open job, reports,
// job check, backup, restore). Each entry hands over to its own window.
#include "tree/MainHooks.h"

#include <QPointer>

namespace plenara {

class frmMain;

class WindowDialogs : public DialogHooks {
public:
    explicit WindowDialogs(frmMain* window) : m_window(window) {}

    void OpenJob() override;

    void Reports() override;

    void SystemReport() override;

    bool JobCheckGenerate() override;

    void ShowJobCheck() override;

    void Backup() override;

    void Restore() override;

private:
    QPointer<frmMain> m_window;
};

} // namespace plenara
