#pragma once
// The compaction of the four writable databases.

namespace plenara {

// Compacts ductftg.mdb, settings.mdb, names.mdb and loaddata.mdb. True when all four
// were compacted and are open again; False (logged) after a failure, with every
// database open again all the same.
bool DBCompact();

} // namespace plenara
