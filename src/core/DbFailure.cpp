/*
 * Sorts SQLite result codes and system errno values into DbFailure kinds, and gives each kind its
 * words for the user. Two tables hold the wording. words is looked up by kind for database
 * failures. fileWords is looked up through the kind that FileFailureOf gives an errno, for failed
 * steps on plain files and folders. Each lookup is a linear search, and text() turns a null entry
 * into an empty string, so a kind with no row or no words yields empty text rather than failing;
 * the sentence builders join these pieces into whole messages.
 */
#include "DbFailure.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace plenara {

namespace {

// One row per database failure kind: reason is a clause a sentence goes on with, written and read
// follow the file's name for a failed write or read, remedy is the user's next step, and passes
// marks a kind after which a later try may go through.
struct Words {
    DbFailure kind;
    const char* reason;
    const char* written; // after the file's name, when a write failed
    const char* read;    // the same when a read failed
    const char* remedy;
    bool passes;
};

// Texts shared by several rows, so the same advice reads the same wherever it appears.
const char* const errorLog = "The error log holds the details.";
const char* const refusedChange = "refused the change";
const char* const checkDisk = "Check the disk and try again.";
const char* const freeSpace = "Free some disk space and try again.";

// wordsOf searches this front to back, so only the first row for a kind is ever used. None has no
// row, so every text for it is empty. Full has null write and read words and Refused a null
// reason; both come back as empty text.
const Words words[] = {
    {DbFailure::NotOpen, "the database is not open", "is not open", "is not open", "Start the program again.", false},
    {DbFailure::Busy, "the database is busy: another program is using it", "is in use by another program",
     "is in use by another program", "Close the other program and try again.", true},
    {DbFailure::LockedWithin, "a table was still in use by another step of this program",
     "could not be changed while another step of this program was still using it",
     "could not be read while another step of this program was still using it",
     "Try again; if it fails again, start the program again.", true},
    {DbFailure::ReadOnly, "the database file cannot be written", "is read-only", "is read-only",
     "The file cannot be written; check its permissions.", false},
    {DbFailure::Moved, "the database file was moved or replaced while it was open",
     "was moved or replaced while it was open", "was moved or replaced while it was open",
     "Start the program again to open the file that stands there now.", false},
    // A read-only connection cannot roll a hot journal back; only a writer can.
    {DbFailure::Unfinished, "the file was left in the middle of a change", "was left in the middle of a change",
     "was left in the middle of a change",
     "It can be read once the program that was writing it has finished or undone that change.", true},
    {DbFailure::Io, "the database file could not be read or written", "could not be read or written",
     "could not be read or written", checkDisk, true},
    {DbFailure::Full, "the disk is full", nullptr, nullptr, freeSpace, true},
    {DbFailure::Gone, "the file or its folder is gone", "is gone", "is gone",
     "Reconnect the disk that holds it and try again.", true},
    {DbFailure::Damaged, "the database file is damaged", "is damaged", "is damaged",
     "Start the program again to have it repaired.", false},
    {DbFailure::NotADatabase, "the file is not a database, or its header is damaged",
     "is not a database, or its header is damaged", "is not a database, or its header is damaged",
     "Start the program again: it checks the file and mends a damaged header if it can.", false},
    {DbFailure::CantOpen, "the database file cannot be opened", "cannot be opened", "cannot be opened",
     "Check that its folder can be written and try again.", false},
    // The statement and the driver's text mean nothing to the user; the log keeps them.
    // A write that meets a missing table did not have a change refused: say what is so.
    {DbFailure::MissingTable, "a table that this program reads is missing", "lacks a table that this program uses",
     "lacks a table that this program reads", errorLog, false},
    {DbFailure::MissingColumn, "a column that this program reads is missing", "lacks a column that this program uses",
     "lacks a column that this program reads", errorLog, false},
    {DbFailure::Refused, nullptr, refusedChange, "refused the request", errorLog, false},
};

// A file step's failure is the disk's or the folder's, not a database file's.
struct FileWords {
    DbFailure kind;
    const char* reason;
    const char* remedy;
};

// Rows exist only for the four kinds other than None that FileFailureOf returns; an errno of no
// kind finds no row here, and the callers fall back to other wording.
const FileWords fileWords[] = {
    {DbFailure::Full, "the disk is full", freeSpace},
    {DbFailure::ReadOnly, "the disk or folder is read-only", "Make it writable and try again."},
    {DbFailure::Gone, "the disk or folder is gone", "Reconnect the disk and try again."},
    {DbFailure::Io, "the disk could not be read or written", checkDisk},
};

// A folder this user may not write in is not a read-only disk: the remedy differs.
const FileWords notPermitted = {DbFailure::ReadOnly, "this user may not write there",
                                "Give this user permission to write there, then try again."};

const FileWords* fileWordsOf(int errnum)
{
    // EACCES and EPERM are picked out before the kind is taken. FileFailureOf maps them to
    // ReadOnly, which would find the read-only-disk row, but what the user lacks is permission, so
    // the remedy differs. EROFS still gets the read-only row.
    if (errnum == EACCES || errnum == EPERM)
        return &notPermitted;
    const DbFailure kind = FileFailureOf(errnum);
    for (const FileWords& w : fileWords)
        if (w.kind == kind)
            return &w;
    return nullptr;
}

const Words* wordsOf(DbFailure kind)
{
    for (const Words& w : words)
        if (w.kind == kind)
            return &w;
    return nullptr;
}

QString text(const char* s)
{
    // A null entry, such as Full's predicate or Refused's reason, becomes an empty QString rather
    // than a crash.
    return s ? QString::fromLatin1(s) : QString();
}

} // namespace

// Worked codes: 517 & 0xff is 5, so Busy; 778 & 0xff is 10, so Io. 776 and 1032 both have the
// primary code 8, and they are told apart by the full code before the fallback to ReadOnly.
DbFailure DbFailureOf(int sqliteCode, const QString& message)
{
    if (sqliteCode == 0)
        return DbFailure::None;
    // An extended code keeps its primary code in its low byte.
    switch (sqliteCode & 0xff) {
    case 5:  // SQLITE_BUSY
        return DbFailure::Busy;
    case 6:  // SQLITE_LOCKED: within this connection, not another program
        return DbFailure::LockedWithin;
    case 8:  // SQLITE_READONLY
        if (sqliteCode == 776) // SQLITE_READONLY_ROLLBACK
            return DbFailure::Unfinished;
        if (sqliteCode == 1032) // SQLITE_READONLY_DBMOVED
            return DbFailure::Moved;
        return DbFailure::ReadOnly;
    case 10: // SQLITE_IOERR
        return DbFailure::Io;
    case 11: // SQLITE_CORRUPT
        return DbFailure::Damaged;
    case 26: // SQLITE_NOTADB
        return DbFailure::NotADatabase;
    case 13: // SQLITE_FULL
        return DbFailure::Full;
    case 14: // SQLITE_CANTOPEN
        return DbFailure::CantOpen;
    // The primary code 1 covers many errors. Only the message text separates a missing table from
    // a missing column (matched case-insensitively); anything else is Refused.
    case 1:  // SQLITE_ERROR
        if (message.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
            return DbFailure::MissingTable;
        if (message.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
            return DbFailure::MissingColumn;
        return DbFailure::Refused;
    // Unlisted primary codes also become Refused, so a nonzero code never yields None.
    default:
        return DbFailure::Refused;
    }
}

DbFailure DbFailureOf(const std::exception& e)
{
    // Only a PlenaraError carries a kind; any other exception is None.
    const auto* p = dynamic_cast<const PlenaraError*>(&e);
    return p ? p->dbFailure() : DbFailure::None;
}

QString SqliteSource(int sqliteCode)
{
    return QStringLiteral("SQLite(%1)").arg(sqliteCode);
}

QString DbFailureReason(DbFailure kind)
{
    const Words* w = wordsOf(kind);
    return w ? text(w->reason) : QString();
}

QString DbFailurePredicate(DbFailure kind, Step step)
{
    const Words* w = wordsOf(kind);
    return w ? text(step == Step::Read ? w->read : w->written) : QString();
}

QString DbFailureRemedy(DbFailure kind)
{
    const Words* w = wordsOf(kind);
    return w ? text(w->remedy) : QString();
}

bool DbFailurePasses(DbFailure kind)
{
    const Words* w = wordsOf(kind);
    return w && w->passes;
}

QString DbFailureSentences(DbFailure kind, const QString& subject, Step step)
{
    if (kind == DbFailure::None)
        return {};
    // Full has no predicate, and it is the disk that failed rather than the subject, so the
    // subject is left out: "The disk is full. Free some disk space and try again."
    if (kind == DbFailure::Full)
        return QStringLiteral("The disk is full. ") + DbFailureRemedy(kind);
    // For example, Busy with subject "The job database" and Step::Write gives "The job database is
    // in use by another program. Close the other program and try again."
    return subject + QLatin1Char(' ') + DbFailurePredicate(kind, step) + QStringLiteral(". ") + DbFailureRemedy(kind);
}

DbFailure FileFailureOf(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return DbFailure::Full;
    case EROFS:
    case EACCES:
    case EPERM:
        return DbFailure::ReadOnly;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOMEDIUM:
        return DbFailure::Gone;
    case EIO:
        return DbFailure::Io;
    // Any other number is None. FileFailureReason then uses the system's own text, and
    // FileFailureRemedy gives the check-disk advice.
    default:
        return DbFailure::None;
    }
}

QString FileFailureReason(int errnum)
{
    if (const FileWords* w = fileWordsOf(errnum))
        return text(w->reason);
    // The system's text for an errno of no kind, with its first letter lowered so it reads inside
    // a sentence after a colon or parenthesis.
    QString said = QString::fromLocal8Bit(std::strerror(errnum));
    if (!said.isEmpty())
        said[0] = said[0].toLower();
    return said;
}

QString FileFailureRemedy(int errnum)
{
    const FileWords* w = fileWordsOf(errnum);
    // With no row, the check-disk advice is given rather than empty text.
    return text(w ? w->remedy : checkDisk);
}

QString FileFailureSentences(int errnum, const QString& place)
{
    // For example, ENOSPC and a folder path give "<path>: the disk is full. Free some disk space
    // and try again.", with the path in native separators.
    return QDir::toNativeSeparators(place) + QStringLiteral(": ") + FileFailureReason(errnum) + QStringLiteral(". ")
           + FileFailureRemedy(errnum);
}

QString FileReadFailureSentences(int errnum, const QString& file)
{
    // Permission to write is not what a read lacks.
    if (FileFailureOf(errnum) == DbFailure::ReadOnly)
        return QDir::toNativeSeparators(file)
               + QStringLiteral(": this user may not read the file. Give this user permission to read it, then try "
                                "again.");
    // EROFS also maps to ReadOnly, so a read that fails on a read-only disk is told as missing
    // read permission too.
    return FileFailureSentences(errnum, file);
}

} // namespace plenara
