#pragma once
// The repair of a damaged database file: what can still be read of it, table by
// table and row range by row range, copied into a new file, and the count of what
// was kept against what the damaged file held.
#include <QString>

class QSqlDatabase;

namespace plenara {

// The saved jobs of a job database: the job numbers of its nodes other than
// 'working'; -1 when they cannot be read.
int CountSavedJobs(const QSqlDatabase& db);

// What a repair kept, counted against what the damaged file held.
struct SalvageCount {
    qint64 kept = 0;      // rows copied into the new file
    qint64 held = 0;      // rows the damaged file held, as far as it tells
    bool exact = true;    // held is the file's own count, not an estimate
    bool unknown = false; // rows were lost where the file no longer tells how many
    int jobsKept = -1;    // saved jobs in the new file (-1: not a job database)
    int jobsHeld = -1;    // saved jobs the damaged file's index still lists (-1: unknown)
    bool readAsDatabase = true; // false: no part of the file could be read as a database
};

// Copies what can be read of a damaged file into a new one, table by table, and
// counts it. False when the schema cannot be read, when a table that held rows
// kept none, or when the new file is not sound. Once the damaged file's bytes are
// copied it passes the fault hook's step "salvage <damaged's name>".
bool Salvage(const QString& damaged, const QString& target, SalvageCount& count);

// Keeps the count of a repair beside its kept copy, synced, before the repaired
// file replaces the damaged one: the repaired file's name and identity tell a later
// start whether it went in place.
bool KeepRepairReport(const QString& report, const QString& repaired, const SalvageCount& count);

// Tells, once, each repair of a database in folder whose report stayed because the
// program stopped before telling it, and only when the repaired file went in place
// and its kept copy still stands; every report then goes. A kept copy alone tells
// nothing. Runs before the start clears the repair's temporaries. The report stands
// beside the database's name; the kept copy and the repaired file beside the file
// a link leads to.
void TellUntoldRepairs(const QString& folder);

// What the user is told after a repair: what was kept, what was lost, and where
// the damaged file was kept.
QString RepairMessage(const QString& path, const QString& kept, const SalvageCount& c);

} // namespace plenara
