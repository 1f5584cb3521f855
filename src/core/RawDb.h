#pragma once
// A raw connection for the file-level work of repair and compaction, beside the
// program's own handles.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace plenara {

class RawDb {
public:
    // waitMs: how long a statement waits for another connection's lock (the Qt
    // driver's default when negative).
    RawDb(const QString& path, bool readOnly, int waitMs = -1);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql, const QVariantList& binds = {}, QString* error = nullptr);

private:
    QString m_name;
    bool m_ok = false;
};

// "ok" when the file is a sound database.
bool IntegrityOk(const QString& path);

} // namespace plenara
