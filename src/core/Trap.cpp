#include "Trap.h"

namespace plenara {

namespace {

QString databaseName(DbFile database)
{
    switch (database) {
    case DbFile::Job: return QStringLiteral("The job database");
    case DbFile::Settings: return QStringLiteral("The settings database");
    case DbFile::Names: return QStringLiteral("The name list database");
    case DbFile::Fitting: return QStringLiteral("The fitting catalogue");
    case DbFile::Conv: return QStringLiteral("The conversion table");
    case DbFile::LoadProgram: return QStringLiteral("The load program's job database");
    }
    return QStringLiteral("The database");
}

QString databaseFailure(const PlenaraError& e, const QString& database)
{
    const QString s = e.source();
    if (s == QLatin1String("Plenara") && e.description() == QLatin1String("Database is not open"))
        return database + QStringLiteral(" is not open. Start the program again.");
    if (!s.startsWith(QLatin1String("SQLite(")))
        return e.description();
    switch (s.mid(7, s.size() - 8).toInt() & 0xff) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return database + QStringLiteral(" is in use by another program. Close the other program and try again.");
    case 8:  // SQLITE_READONLY
        return database + QStringLiteral(" is read-only. The file cannot be written; check its permissions.");
    case 13: // SQLITE_FULL
        return QStringLiteral("The disk is full. Free some disk space and try again.");
    case 10: // SQLITE_IOERR
        return database + QStringLiteral(" could not be read or written. Check the disk and try again.");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return database + QStringLiteral(" is damaged. Start the program again to have it repaired.");
    case 14: // SQLITE_CANTOPEN
        return database + QStringLiteral(" cannot be opened. Check that its folder can be written and try again.");
    default:
        // The statement and the driver's text mean nothing to the user; the log keeps them.
        return database + QStringLiteral(" refused the change. The error log holds the details.");
    }
}

} // namespace

QString failureText(DbFile database, Naming naming)
{
    QString name = databaseName(database);
    if (naming == Naming::WithFileName)
        name += QLatin1Char(' ') + DbFileName(database);
    try {
        throw;
    } catch (const PlenaraError& e) {
        if (e.number() == err::Database)
            return databaseFailure(e, name);
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace plenara
