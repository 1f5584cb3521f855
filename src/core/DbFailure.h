#pragma once
// Database failures by kind. SQLite's result code is sorted into a kind here and
// nowhere else, where the failure is raised (RaiseSqlError); the kind travels with
// the error. Every message about a database failure takes its words from here: a
// reason, what happened to the file and what the user does about it.
#include "Errors.h"

#include <QString>
#include <exception>

namespace plenara {

// The kind of SQLite's result code, primary or extended (517, a busy snapshot, is
// Busy; 778, a failed write, is Io); 0 is None. SQLite gives a missing table or
// column the general code 1, so its message tells them apart.
DbFailure DbFailureOf(int sqliteCode, const QString& message = {});

// The kind that travels with the failure; None for a failure of another kind.
DbFailure DbFailureOf(const std::exception& e);

// The error log's source of a failure SQLite raised: "SQLite(<code>)".
QString SqliteSource(int sqliteCode);

// What the failing step did to the file.
enum class Step { Write, Read };

// The kind as a lower-case reason that a sentence goes on with ("the database is
// busy: another program is using it"); empty for None and Refused, which have no
// words of their own.
QString DbFailureReason(DbFailure kind);

// What happened to the file, after its name ("is in use by another program");
// empty for None and for Full, which is the disk's and not the file's.
QString DbFailurePredicate(DbFailure kind, Step step);

// What the user does about it ("Close the other program and try again."); empty
// for None.
QString DbFailureRemedy(DbFailure kind);

// True when the file may well be sound and a later try go through: another program
// held it, or the disk failed or was full.
bool DbFailurePasses(DbFailure kind);

// The failure as sentences about subject ("The job database"): what happened, then
// what to do. Empty for None.
QString DbFailureSentences(DbFailure kind, const QString& subject, Step step);

// A failed step on a file that is not a database of the program (an archive, a
// copy, a folder), by the system's error number (errno): Full for a full disk or
// quota, ReadOnly for a disk or folder that may not be written, Gone for a disk,
// folder or file that is not there, Io for a failing disk; None for any other.
DbFailure FileFailureOf(int errnum);

// Why such a step failed, as a lower-case clause about the disk or folder ("the
// disk is full"), the system's own words for a number of no kind; and what the
// user does about it ("Free some disk space and try again.").
QString FileFailureReason(int errnum);
QString FileFailureRemedy(int errnum);

// The two after the place where the step failed: "<place>: <reason>. <remedy>".
QString FileFailureSentences(int errnum, const QString& place);
// The same for a file that could not be read: one this user may not read is told
// as such, not as a disk or folder that cannot be written.
QString FileReadFailureSentences(int errnum, const QString& file);

} // namespace plenara
