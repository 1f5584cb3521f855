#pragma once
// The compaction of the four writable databases.
#include <QString>
#include <QStringList>

namespace plenara {

// The compacted copy of a database file, beside it: loaddata.mdb gives
// loaddata-compacted.mdb.
QString CompactedCopyOf(const QString& file);

// Copies of compacted databases for a caller that goes on to read them as files
// (the backup): each made through SQLite from the compacted copy while no other
// program can write the database, so it is one committed state whatever another
// program commits into the live file afterwards.
struct KeptCopies {
    QString folder;    // where they go, under the databases' own names
    QStringList files; // which ("loaddata.mdb")
    // Empty when every one was made; else the first that could not be, why and what
    // to do ("a copy of loaddata.mdb could not be made in <folder>: the disk is
    // full. Free some disk space and try again."); the ones after it are not made.
    // The compaction goes on all the same.
    QString failure;
};

// Compacts ductftg.mdb, settings.mdb, names.mdb and loaddata.mdb. True when all four
// were compacted and are open again; False (logged) after a failure, with every
// database open again all the same and no copy of the failed step left behind.
// why, when given, gets what failed, its cause and what to do, for a message;
// without it the message is shown. A file that another program is writing is
// never replaced: the compaction stops there and says so. A
// database file that is a link stays a link: the file it leads to is compacted in
// its folder. One that leads to no database is told (in why when given), and
// nothing is closed or compacted. keep, when given, gets its copies.
bool DBCompact(QString* why = nullptr, KeptCopies* keep = nullptr);

} // namespace plenara
