#pragma once
// The CD recorder the backup writes its archive through: it finds a recordable
// drive (or the image file named as the target), gives the staging folder whose
// files it burns, burns them and reads a file back from the medium.
#include <QString>

namespace plenara {

class cSimpleCDBurner {
public:
    virtual ~cSimpleCDBurner() = default;
    // Readies the burning service; raises error 47601 when there is none.
    virtual void Initialise(quintptr hWndOwner) = 0;
    virtual bool HasRecordableDrive() = 0;
    // The recorder's address (a device or the image file).
    virtual QString RecorderDriveLetter() = 0;
    // The folder whose files Burn writes; made when missing, empty text when it cannot be.
    virtual QString BurnStagingAreaFolder() = 0;
    // Burns the named file of the staging folder, and nothing else of it, as a new
    // session; true when the burn worked.
    virtual bool Burn(const QString& fileName) = 0;
    // Copies a file of the medium (its name at the root) to target; true when it did.
    virtual bool ReadBack(const QString& name, const QString& target) = 0;
    // Empties the staging folder and removes it.
    virtual void ClearStagingArea() = 0;
    // Why the last burn or read-back failed, in the recorder's own words, or the
    // empty text.
    virtual QString FailureReason() const { return {}; }
};

} // namespace plenara
