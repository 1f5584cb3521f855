#include "DbIdentity.h"
#include "Database.h"

#include <QFileInfo>

namespace plenara {

namespace {

struct KeyTable {
    const char* table;
    QStringList columns;
};

QList<KeyTable> keyTables(DbFile file)
{
    switch (file) {
    case DbFile::Job:
    case DbFile::LoadProgram:
        return {{"nodes", {"Job", "Node", "Parent", "Tag"}}, {"custdata", {"Job"}}};
    case DbFile::Settings:
        return {{"settings", {"Form", "Option", "value1"}}};
    default:
        return {};
    }
}

} // namespace

bool IsOurDatabase(Db& db, DbFile file, QString* missing)
{
    QStringList lacking;
    try {
        for (const KeyTable& k : keyTables(file)) {
            const QString table = QString::fromLatin1(k.table);
            const QStringList have = db.columns(table);
            if (have.isEmpty()) {
                lacking << QStringLiteral("table ") + table;
                continue;
            }
            for (const QString& c : k.columns)
                if (!have.contains(c, Qt::CaseInsensitive))
                    lacking << table + QLatin1Char('.') + c;
        }
    } catch (...) {
        lacking << QStringLiteral("a readable database");
    }
    if (missing)
        *missing = lacking.join(QStringLiteral(", "));
    return lacking.isEmpty();
}

bool IsOurDatabaseFile(const QString& path, DbFile file, QString* missing)
{
    if (!QFileInfo(path).isFile()) {
        if (missing)
            *missing = QStringLiteral("the file");
        return false;
    }
    Db db(QStringLiteral("identity"));
    if (db.open(path, true) != 0) {
        if (missing)
            *missing = QStringLiteral("a readable database");
        return false;
    }
    return IsOurDatabase(db, file, missing);
}

} // namespace plenara
