/*
 * Checks whether a database holds the tables and key columns that one kind of program file needs,
 * and returns the first mismatch as a reason. IsOurDatabaseFile opens the file and passes it to
 * IsOurDatabase, which calls ForeignReason and turns any exception into a reason of its own.
 */
#include "DbIdentity.h"
#include "Database.h"

#include <QFileInfo>

namespace plenara {

QString ForeignReason(Db& db, DbFile file)
{
    struct Key {
        const char* table;
        QStringList columns;
        bool required;
    };
    QList<Key> keys;
    switch (file) {
    case DbFile::Job:
        keys = {{"nodes", {"Job", "Node", "Parent", "Tag"}, true},
                {"custdata", {"Job"}, true},
                {"intloads", {"Job"}, false},
                {"IVDAreas", {"job", "node"}, false},
                {"IVDSettings", {"job", "node"}, false}};
        break;
    case DbFile::Settings:
        keys = {{"settings", {"Form", "Option", "value1"}, true}};
        break;
    case DbFile::LoadProgram:
        keys = {{"nodes", {"Job", "Node", "Parent", "Tag"}, true}, {"custdata", {"Job"}, true}};
        break;
    case DbFile::Fitting:
        keys = {{"trunk", {"Description", "EL"}, true}};
        break;
    case DbFile::Conv:
        keys = {{"diaconv", {"width"}, true}};
        break;
    // A file kind with no case here leaves keys empty, so, Names aside, it passes with no check.
    default:
        break;
    }
    // For Names, each name-list table that exists must have a Name column, and at least one such
    // table must exist.
    if (file == DbFile::Names) {
        int found = 0;
        for (const QString& t : NameListTables()) {
            const QStringList have = db.columns(t);
            if (have.isEmpty())
                continue;
            ++found;
            if (!have.contains(QStringLiteral("Name"), Qt::CaseInsensitive))
                return QStringLiteral("its table %1 has no column Name").arg(t);
        }
        return found ? QString() : QStringLiteral("it holds none of the name lists");
    }
    for (const Key& k : keys) {
        const QString table = QString::fromLatin1(k.table);
        const QStringList have = db.columns(table);
        // An empty column list is taken as a missing table. A required one fails the check and an
        // optional one is skipped, but an optional table that is present must still hold every
        // column listed for it.
        if (have.isEmpty()) {
            if (k.required)
                return QStringLiteral("it has no table %1").arg(table);
            continue;
        }
        for (const QString& c : k.columns)
            if (!have.contains(c, Qt::CaseInsensitive))
                return QStringLiteral("its table %1 has no column %2").arg(table, c);
    }
    return {};
}

bool IsOurDatabase(Db& db, DbFile file, QString* reason)
{
    QString why;
    try {
        why = ForeignReason(db, file);
    } catch (...) {
        // Any exception during the check counts as a foreign file, so this call never throws.
        why = QStringLiteral("it cannot be read as a database");
    }
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool IsOurDatabaseFile(const QString& path, DbFile file, QString* reason)
{
    if (!QFileInfo(path).isFile()) {
        if (reason)
            *reason = QStringLiteral("it is not there");
        return false;
    }
    Db db(QStringLiteral("identity"));
    // A nonzero result from open is taken as failure; the file is then never examined.
    if (db.open(path, true) != 0) {
        if (reason)
            *reason = QStringLiteral("it cannot be opened as a database");
        return false;
    }
    return IsOurDatabase(db, file, reason);
}

} // namespace plenara
