#pragma once
// Whether a database file is one of ours: it holds the key tables of its kind with
// their key columns. Older layouts pass (the start-up check brings them up to date);
// a foreign SQLite file does not.
#include "Schema.h"

#include <QString>

namespace plenara {

class Db;

// True when the open database has the key tables and columns of the kind (job and
// settings databases). Otherwise false, with what is missing in *missing. Never fails.
bool IsOurDatabase(Db& db, DbFile file, QString* missing = nullptr);

// The same for a file, opened read-only for the look.
bool IsOurDatabaseFile(const QString& path, DbFile file, QString* missing = nullptr);

} // namespace plenara
