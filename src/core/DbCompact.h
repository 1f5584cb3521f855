#pragma once
// The compaction of the four writable databases.
#include <QString>

namespace plenara {

// The compacted copy of a database file, beside it: loaddata.mdb gives
// loaddata-compacted.mdb.
QString CompactedCopyOf(const QString& file);

// Compacts ductftg.mdb, settings.mdb, names.mdb and loaddata.mdb. True when all four
// were compacted and are open again; False (logged) after a failure, with every
// database open again all the same and no copy of the failed step left behind.
// why, when given, gets what failed, its cause and what to do, for a message;
// without it the message is shown. A file that another program is writing is
// never replaced: the compaction stops there and says so. A
// database file that is a link stays a link: the file it leads to is compacted in
// its folder. One that leads to no database is told (in why when given), and
// nothing is closed or compacted.
bool DBCompact(QString* why = nullptr);

} // namespace plenara
