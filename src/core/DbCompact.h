#pragma once
// The compaction of the four writable databases.
#include <QString>

namespace plenara {

// Compacts ductftg.mdb, settings.mdb, names.mdb and loaddata.mdb. True when all four
// were compacted and are open again; False (logged) after a failure, with every
// database open again all the same and no copy of the failed step left behind.
// why, when given, gets what failed, its cause and what to do, for a message.
bool DBCompact(QString* why = nullptr);

} // namespace plenara
