#pragma once
// The company's name, which names a backup by default. The setup screen and a
// restore set it. One instance; it is emptied with the core's state (ResetAppState()).
#include <QString>

namespace plenara {

struct BackupState {
    QString CompanyName;
};

BackupState& backupState();

} // namespace plenara
