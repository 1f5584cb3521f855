#pragma once
// Failures travel as exceptions inside the program and are trapped at the
// procedure that owns them (see Trap.h); no exception ever leaves a slot.
#include <QString>
#include <exception>
#include <string>

namespace plenara {

// The kinds of database failure the user is told apart. A failure's kind is sorted
// once, where it is raised (DbFailure.h), and travels with it.
enum class DbFailure {
    None,          // not a failure of the database, or one in the program's own words
    NotOpen,       // the handle is closed
    Busy,          // another program holds the file
    LockedWithin,  // a table in use by another statement of the program's own connection
    ReadOnly,      // the file cannot be written
    Moved,         // the file was moved or replaced while it was open
    Unfinished,    // a hot journal that a read-only connection cannot roll back
    Io,            // the disk failed a read or a write
    Full,          // the disk is full
    Gone,          // the file, its folder or its disk is not there (a drive removed)
    Damaged,       // corrupt
    NotADatabase,  // no database at all, or its header is damaged
    CantOpen,      // the file (or its journal) cannot be opened
    MissingTable,  // a table the statement names is not there
    MissingColumn, // a column the statement names is not there
    Refused,       // any other refusal (a constraint, a trigger, ...)
};

class PlenaraError : public std::exception {
public:
    PlenaraError(int number, QString description, QString source = QStringLiteral("Plenara"),
                 DbFailure kind = DbFailure::None, int sqliteCode = 0)
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(m_description.toStdString()), m_kind(kind), m_sqliteCode(sqliteCode) {}
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }
    DbFailure dbFailure() const { return m_kind; }
    // SQLite's result code, extended where the driver gave one; 0 when SQLite did
    // not raise it.
    int sqliteCode() const { return m_sqliteCode; }

private:
    int m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
    DbFailure m_kind;
    int m_sqliteCode;
};

// Error numbers used by the program's own failures.
namespace err {
constexpr int Overflow = 6;
constexpr int InvalidUseOfNull = 94;
constexpr int TypeMismatch = 13;
constexpr int MalformedJob = 513;
constexpr int Database = 3000;       // a database statement failed
constexpr int NoNodeNumber = 3001;   // the job has no free node number left
constexpr int Cancelled = 3002;
constexpr int NoDuctWidth = 3003;    // the conversion table gives a sized duct no width
constexpr int NoSize = 3004;         // the recalculation leaves a duct without a size
}

} // namespace plenara
