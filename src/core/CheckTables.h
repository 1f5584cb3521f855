#pragma once
// The start-up table check: missing option rows of the settings screen, and the
// tables and columns that databases of older installations lack.
#include <QString>

namespace plenara {

class Db;

// Adds the eighteen option rows that are missing, then brings the job and settings
// databases up to the current schema. Logs a failure and ends; shows nothing.
void CheckTables();

// True when the settings database holds only what a start writes into a new one:
// the option rows that CheckTables adds, with the values it gives them, the
// CalorinPath row with its default path, and no company data (the table defaults
// keeps only the window's layout). Failures pass on.
bool SettingsAsAtFirstStart(Db& settings);

// True when the table has the column (names compare without letter case); false
// when either is missing or the database is not open. Never fails.
bool FieldExists(Db& db, const QString& table, const QString& field);

// The declared type of a column ("TEXT(50)"), or the empty text.
QString FieldType(Db& db, const QString& table, const QString& field);

} // namespace plenara
