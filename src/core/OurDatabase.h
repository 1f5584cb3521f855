#pragma once
// Whether a file is one of the program's own databases of a given kind: a sound
// SQLite file that has the kind's key tables and columns. Files of other programs
// and Access files of the Windows-era program are told apart with their reason.
#include "Schema.h"

#include <QString>

namespace plenara {

// The empty text when the first bytes of a file (up to 100) can begin one of the
// program's databases of that length, else why not (naming it as name): an Access
// file of the Windows-era program, no SQLite header, or a header whose page size
// times page count is not the length (a database of this program is exactly that
// long; where the header's page count is not valid, any length passes).
QString DatabaseHeadReason(const QByteArray& head, qint64 size, const QString& name);

// The empty text when the file at path is a sound database of that kind, else why
// not, naming the file as shownName (its own name when empty). Opens the file
// read-only and never changes it.
QString NotOurDatabaseReason(const QString& path, DbFile file, const QString& shownName = {});

} // namespace plenara
