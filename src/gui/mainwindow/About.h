#pragma once
// frmAbout: the product's name and version, the maker's address, and the
// system-information tool. Modeless: the user goes on working beside it.
#include <QDialog>

namespace plenara {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    // Shows the one About box (made when needed) without waiting.
    static frmAbout* showAbout(QWidget* parent);

    // "System Info...": starts a desktop system-information tool found on the PATH,
    // or says that none is there.
    static void StartSysInfo();
    // The tool that StartSysInfo would start, or the empty text.
    static QString SysInfoProgram();
};

} // namespace plenara
