#pragma once
// The one rule for the rows of table settings. Owner (Form) and option name compare
// without regard to letter case, whatever the columns of an older settings database
// declare, and of several rows of one option the first in table order counts. Every
// reader and writer of the table goes through here, so that the start-up, the
// settings screen and the backup dialogs always mean the same row.
#include "Database.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace plenara {

// value1 of the option's first row (Null stays Null); nullopt when there is no row.
// Failures pass on.
std::optional<QVariant> ReadSettingsRow(Db& db, const QString& form, const QString& option);

// Writes value1 (and value2 when given) into the option's first row, adding a row
// with this form and option when there is none; one transaction. Failures pass on.
void WriteSettingsRow(Db& db, const QString& form, const QString& option, const QVariant& value1,
                      const std::optional<QVariant>& value2 = {});

// Deletes every row of the option. Failures pass on.
void DeleteSettingsRows(Db& db, const QString& form, const QString& option);

// Option and value1 of every row of the owner, in table order.
std::vector<Row> SettingsRowsOf(Db& db, const QString& form);

} // namespace plenara
