/*
 * Builds every settings query from one case-insensitive match on Form and Option. When several
 * rows match one option, the one with the lowest rowid counts for reading and updating. Deleting
 * removes all matching rows.
 */
#include "SettingsRows.h"

namespace plenara {

namespace {
// The columns of an older database compare with letter case: the statement says not to.
const QString match = QStringLiteral("Form=? COLLATE NOCASE AND \"Option\"=? COLLATE NOCASE");
// Picks the lowest matching rowid, so an update changes only that row even when duplicates exist.
const QString firstRow =
    QStringLiteral("(SELECT rowid FROM settings WHERE %1 ORDER BY rowid LIMIT 1)").arg(match);
} // namespace

std::optional<QVariant> ReadSettingsRow(Db& db, const QString& form, const QString& option)
{
    const Row r = db.first(QStringLiteral("SELECT value1 FROM settings WHERE %1 ORDER BY rowid LIMIT 1").arg(match),
                           {form, option});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0);
}

void WriteSettingsRow(Db& db, const QString& form, const QString& option, const QVariant& value1,
                      const std::optional<QVariant>& value2)
{
    // The write comes first, so that a busy file is waited for before giving up.
    Transaction tx(db);
    // The value placeholders come before the subquery's form and option. Without value2, an
    // existing row's value2 is left as it was.
    const int changed =
        value2 ? db.exec(QStringLiteral("UPDATE settings SET value1=?, value2=? WHERE rowid=") + firstRow,
                         {value1, *value2, form, option})
               : db.exec(QStringLiteral("UPDATE settings SET value1=? WHERE rowid=") + firstRow, {value1, form, option});
    // The insert runs only when the update reports zero changed rows. A new row gets a null value2
    // when none is given.
    if (changed == 0)
        db.exec(QStringLiteral("INSERT INTO settings (Form, \"Option\", value1, value2) VALUES (?, ?, ?, ?)"),
                {form, option, value1, value2.value_or(QVariant())});
    tx.commit();
}

void DeleteSettingsRows(Db& db, const QString& form, const QString& option)
{
    // Unlike the read and the update, this removes every duplicate row of the option.
    db.exec(QStringLiteral("DELETE FROM settings WHERE %1").arg(match), {form, option});
}

std::vector<Row> SettingsRowsOf(Db& db, const QString& form)
{
    // Matches only Form; each option's first match in this rowid order is the row ReadSettingsRow
    // would return.
    return db.rows(QStringLiteral("SELECT \"Option\", value1 FROM settings WHERE Form=? COLLATE NOCASE ORDER BY rowid"),
                   {form});
}

} // namespace plenara
