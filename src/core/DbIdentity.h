#pragma once
// Whether a database is one of ours: the tables of our names that everything
// depends on hold their key columns. Older layouts pass (the start-up check brings
// them up to date); another program's file does not. The start-up, the import of
// an older installation and the restore all ask this one check.
#include "Schema.h"

#include <QString>

namespace plenara {

class Db;

// Why the open database is not one of ours ("it has no table nodes", "its table
// nodes has no column Job", ...); the empty text when it is.
QString ForeignReason(Db& db, DbFile file);

// True when the open database is one of ours; otherwise false with the reason in
// *reason. Never fails.
bool IsOurDatabase(Db& db, DbFile file, QString* reason = nullptr);

// The same for a file, opened read-only for the look.
bool IsOurDatabaseFile(const QString& path, DbFile file, QString* reason = nullptr);

} // namespace plenara
