/*
 * Builds the sentence the user reads for the failure being handled. The database is named by a
 * fixed phrase, with its file name added when asked, and the active exception's type chooses the
 * wording.
 */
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
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("The database");
}

} // namespace

QString failureText(DbFile database, Naming naming, Step step)
{
    QString name = databaseName(database);
    if (naming == Naming::WithFileName)
        name += QLatin1Char(' ') + DbFileName(database);
    try {
        // Rethrows the active exception so that its type picks the branch. Without an active
        // exception, "throw;" calls std::terminate.
        throw;
    } catch (const PlenaraError& e) {
        const QString said = DbFailureSentences(e.dbFailure(), name, step);
        // When DbFailureSentences has nothing for this failure, the error's own description is
        // used instead.
        return said.isEmpty() ? e.description() : said;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace plenara
