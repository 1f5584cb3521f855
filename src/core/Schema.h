#pragma once
// Every table and column of the program's databases, created on SQLite by the
// program itself. Table and column names come only from these lists.
#include <QList>
#include <QString>

namespace plenara {

class Db;

enum class DbFile { Job, Settings, Names, Fitting, Conv, LoadProgram };

struct ColumnDef {
    QString name;
    QString type; // declared SQL type, e.g. "TEXT(50)", "REAL", "INTEGER", "BOOLEAN"
    bool nocase = false; // looked up or ordered by name: compare without letter case
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
};

// File name in the data folder ("loaddata.mdb", "settings.mdb", ...).
QString DbFileName(DbFile file);

// The tables of one database file, in creation order.
const QList<TableDef>& SchemaTables(DbFile file);
const TableDef* FindTable(DbFile file, const QString& table);

// The CREATE TABLE statement of a table definition.
QString CreateTableSql(const TableDef& table);

// Creates every table of the file that the database lacks and adds every missing
// column to the tables it has. Existing rows and columns are never touched.
void CreateSchema(Db& db, DbFile file);

// The job tables copied and deleted with a job, in copy order.
const QStringList& JobTables();

// The name lists of names.mdb, one per node kind.
const QStringList& NameListTables();

// The fitting tables of ductftg.mdb (one per duct kind).
const QStringList& FittingTables();

// Number of round-equivalent columns of diaconv after `width`.
constexpr int DiaconvColumns = 48;

} // namespace plenara
