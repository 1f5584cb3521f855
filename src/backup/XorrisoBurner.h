#pragma once
// The CD recorder over xorriso. The target is the device or image file named in
// the settings row backup/cddevice, else the first recordable drive xorriso finds.
// A burn adds a session, so a used medium keeps the backups already on it.
#include "CdBurner.h"

#include <QStringList>

namespace plenara {

class XorrisoBurner : public cSimpleCDBurner {
public:
    // target: a device or an image file; empty lets xorriso look for a drive.
    explicit XorrisoBurner(QString target = {});
    void Initialise(quintptr hWndOwner) override;
    bool HasRecordableDrive() override;
    QString RecorderDriveLetter() override;
    QString BurnStagingAreaFolder() override;
    bool Burn(const QString& fileName) override;
    bool ReadBack(const QString& name, const QString& target) override;
    void ClearStagingArea() override;
    // What xorriso said of its failure: its FATAL, FAILURE, SORRY and MISHAP
    // messages, else its last line.
    QString FailureReason() const override;

    // What xorriso wrote of its last run (for the error log).
    QString lastOutput() const { return m_output; }

private:
    int run(const QStringList& args);
    QString address() const;

    QString m_program;
    QString m_target;
    QString m_drive;
    QString m_output;
};

// Whether the backup may offer its CD option: a CD-burning program (xorriso) is
// installed. It stands in for the Windows version test the option once rested on.
bool IsXP();

} // namespace plenara
