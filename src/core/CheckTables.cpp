#include "CheckTables.h"
#include "AppState.h"
#include "Database.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "OpenDb.h"
#include "Schema.h"
#include "SettingsRows.h"
#include "Startup.h"
#include "Trap.h"

namespace plenara {

namespace {

struct Seed {
    const char* option;
    const char* value;
};

const Seed seeds[] = {
    {"BaseBoardBTU", "510"},  {"MinSaMainVel", "650"},    {"MinSaRoomVel", "450"}, {"TargetSaMainVel", "700"},
    {"TargetSaRoomVel", "600"}, {"MaxSaMainVel", "900"},  {"MaxSaRoomVel", "900"}, {"TargetRaMainVel", "600"},
    {"TargetRaRoomVel", "500"}, {"MinRaMainVel", "500"},  {"MinRaRoomVel", "500"}, {"MaxRaMainVel", "700"},
    {"MaxRaRoomVel", "700"},  {"CFMperRun", "110"},       {"SysSaSch", "1"},       {"RoomSaSch", "2"},
    {"RoomRaSch", "4"},       {"SysRaSch", "3"},
};

bool isDuplicateColumn(const PlenaraError& e)
{
    return e.description().contains(QLatin1String("duplicate column name"), Qt::CaseInsensitive);
}

// Runs the statements of one step; a column that already exists is passed over.
void runStep(Db& db, std::initializer_list<QString> statements)
{
    for (const QString& sql : statements) {
        try {
            db.exec(sql);
        } catch (const PlenaraError& e) {
            if (!isDuplicateColumn(e))
                throw;
        }
    }
}

void reopenSettings()
{
    AppState& a = app();
    a.SettingsDB.close();
    OpenDB(a.SettingsDB, a.DataFolder + QStringLiteral("/settings.mdb"), DbAccess::ReadWrite);
}

// SQLite cannot change a column's declared type in place: the table is rebuilt from
// its current definition with the wider type, keeping every row.
void widenTable(Db& db, DbFile file, const QString& table)
{
    const TableDef* def = FindTable(file, table);
    if (!def)
        return;
    TableDef wide{table + QStringLiteral("_widened"), {}};
    QStringList cols;
    for (const QString& h : db.columns(table)) {
        ColumnDef col{h, FieldType(db, table, h), false};
        for (const ColumnDef& c : def->columns)
            if (h.compare(c.name, Qt::CaseInsensitive) == 0)
                col = c;
        wide.columns << col;
        cols << quoteId(h);
    }
    Transaction tx(db);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteId(wide.name)));
    db.exec(CreateTableSql(wide));
    const QString list = cols.join(QStringLiteral(", "));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoteId(wide.name), list, quoteId(table)));
    db.exec(QStringLiteral("DROP TABLE %1").arg(quoteId(table)));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(wide.name), quoteId(table)));
    tx.commit();
}

bool isText50(Db& db, const QString& table, const QString& field)
{
    QString t = FieldType(db, table, field).toUpper();
    t.remove(QLatin1Char(' '));
    return t == QLatin1String("TEXT(50)") || t == QLatin1String("VARCHAR(50)");
}

void seedOptions()
{
    Db& s = app().SettingsDB;
    for (const Seed& seed : seeds) {
        const QString option = QLatin1String(seed.option);
        if (ReadSettingsRow(s, QStringLiteral("frmSetup"), option))
            continue;
        s.exec(QStringLiteral("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', ?, ?)"),
               {option, QLatin1String(seed.value)});
    }
}

QString alter(const char* table, const char* column, const char* type)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(QLatin1String(table), quoteId(QLatin1String(column)), QLatin1String(type));
}

// A table an older database lacks altogether is made whole first: the steps below
// only add columns, and one of them failing on a missing table would stop the
// upgrade of both databases.
void createMissingTables(Db& db, DbFile file)
{
    for (const TableDef& t : SchemaTables(file))
        if (!db.tableExists(t.name))
            db.exec(CreateTableSql(t));
}

// The saved job that the working rows belong to is written with every change of
// them. Rows that never recorded one (a database of an earlier version, an older
// archive restored, an older installation imported) take it once, now, as the
// number their customer row records: the number a resume shows in Job#. Typing
// in Job# afterwards never moves it. No customer row, no number: no saved job is
// this job's own.
void recordJobOrigin(Db& job)
{
    const QString origin = QStringLiteral("JobOrigin");
    const bool table = job.tableExists(origin);
    if (table && job.scalar(QStringLiteral("SELECT 1 FROM JobOrigin LIMIT 1")).isValid())
        return;
    Transaction tx(job);
    if (!table)
        job.exec(CreateTableSql(*FindTable(DbFile::Job, origin)));
    QString number;
    if (FieldExists(job, QStringLiteral("custdata"), QStringLiteral("tempjob")))
        number = job.scalar(QStringLiteral("SELECT tempjob FROM custdata WHERE Job='working' LIMIT 1")).toString();
    job.exec(QStringLiteral("INSERT INTO JobOrigin (SavedAs) VALUES (coalesce(?,''))"), {number});
    tx.commit();
}

void upgrade()
{
    AppState& a = app();
    Db& job = a.JobDB;
    createMissingTables(job, DbFile::Job);
    createMissingTables(a.SettingsDB, DbFile::Settings);
    const auto nodesLack = [&](const char* c) { return !FieldExists(job, QStringLiteral("nodes"), QLatin1String(c)); };

    // 1
    if (!FieldExists(job, QStringLiteral("intloads"), QStringLiteral("job")))
        job.exec(CreateTableSql(*FindTable(DbFile::Job, QStringLiteral("IntLoads"))));
    // 2
    if (nodesLack("TEL")) {
        for (const char* c : {"TEL", "ESP", "ASP", "FR", "CPL", "CFM", "SP5", "SP6", "SP7", "SP8", "SP9", "SP10", "SP11",
                              "SP12", "SP13", "SP14", "SP15", "Sp16"})
            runStep(job, {alter("nodes", c, "TEXT(50)")});
    }
    // 3
    if (nodesLack("mancfmsa")) {
        for (const char* c : {"mancfmsa", "mancfmcksa", "mancfmra", "mancfmckra"})
            runStep(job, {alter("nodes", c, "TEXT(50)")});
    }
    // 4
    if (nodesLack("TotalCoolSens")) {
        for (const char* c : {"TotalCoolSens", "TotalCoolLat", "TotalHeat", "SysCoolSens", "SysCoolLat", "SysHeat",
                              "InfCoolSens", "InfCoolLat", "InfHeat", "RLRH", "RLRC"})
            runStep(job, {alter("nodes", c, "REAL")});
    }
    // 5: tests the table ivdsettings, changes both
    if (!FieldExists(job, QStringLiteral("ivdsettings"), QStringLiteral("DDIndex")))
        runStep(job, {alter("nodes", "DDIndex", "INTEGER"), alter("ivdsettings", "DDIndex", "INTEGER")});
    // 6, 7
    if (nodesLack("NodeOrder"))
        runStep(job, {alter("nodes", "NodeOrder", "INTEGER")});
    if (nodesLack("ClgSupplyTemp"))
        runStep(job, {alter("nodes", "ClgSupplyTemp", "REAL")});
    // 8
    if (!FieldExists(a.SettingsDB, QStringLiteral("defaults"), QStringLiteral("ClgSupplyTemp")))
        runStep(a.SettingsDB, {alter("defaults", "ClgSupplyTemp", "REAL")});
    reopenSettings();
    // 9
    if (isText50(a.SettingsDB, QStringLiteral("settings"), QStringLiteral("value1")))
        widenTable(a.SettingsDB, DbFile::Settings, QStringLiteral("settings"));
    reopenSettings();
    // 10
    if (isText50(a.SettingsDB, QStringLiteral("defaults"), QStringLiteral("shadedd")))
        widenTable(a.SettingsDB, DbFile::Settings, QStringLiteral("defaults"));
    // 11
    if (!FieldExists(a.SettingsDB, QStringLiteral("defaults"), QStringLiteral("autoupd")))
        runStep(a.SettingsDB, {alter("defaults", "autoupd", "BOOLEAN"), QStringLiteral("UPDATE defaults SET autoupd = 1")});
    // 12 to 18
    if (nodesLack("SesWindowArea")) {
        for (const char* c : {"SesWindowArea", "SesWallArea", "SesFloorArea", "NetArea"})
            runStep(job, {alter("nodes", c, "REAL")});
    }
    if (nodesLack("TmpLength"))
        runStep(job, {alter("nodes", "TmpLength", "REAL"), alter("nodes", "TmpWidth", "REAL")});
    if (nodesLack("AlNode"))
        runStep(job, {alter("nodes", "AlNode", "INTEGER"), alter("nodes", "Runoutcfm", "INTEGER")});
    if (nodesLack("Floortype"))
        runStep(job, {alter("nodes", "Floortype", "TEXT(50)")});
    if (nodesLack("Uvalue"))
        runStep(job, {alter("nodes", "Uvalue", "REAL")});
    if (nodesLack("AutoCK"))
        runStep(job, {alter("nodes", "AutoCK", "BOOLEAN")});
    if (!FieldExists(job, QStringLiteral("custdata"), QStringLiteral("tempjob")))
        runStep(job, {alter("custdata", "tempjob", "TEXT(50)")});

    // Every later column and table the program reads: a database from an older
    // installation would otherwise fail at the first statement that names one.
    CreateSchema(job, DbFile::Job);
    CreateSchema(a.SettingsDB, DbFile::Settings);
    if (a.NamesDB.isOpen() && !a.NamesDB.isReadOnly())
        CreateSchema(a.NamesDB, DbFile::Names);
}

} // namespace

bool FieldExists(Db& db, const QString& table, const QString& field)
{
    try {
        if (!db.isOpen())
            return false;
        for (const QString& c : db.columns(table))
            if (c.compare(field, Qt::CaseInsensitive) == 0)
                return true;
    } catch (...) {
    }
    return false;
}

QString FieldType(Db& db, const QString& table, const QString& field)
{
    try {
        for (const Row& r : db.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}))
            if (r.value(0).toString().compare(field, Qt::CaseInsensitive) == 0)
                return r.value(1).toString();
    } catch (...) {
    }
    return {};
}

bool SettingsAsAtFirstStart(Db& settings)
{
    const QString calorinPath = DefaultCalorinPath();
    const auto same = [](const QVariant& v, const QString& text) { return v.toString() == text; };
    const auto empty = [](const QVariant& v) { return v.isNull() || v.toString().isEmpty(); };
    for (const Row& r : settings.rows(QStringLiteral("SELECT * FROM settings"))) {
        if (r.value(QStringLiteral("Form")).toString().compare(QLatin1String("frmSetup"), Qt::CaseInsensitive) != 0)
            return false;
        if (r.indexOf(QStringLiteral("value2")) >= 0 && !empty(r.value(QStringLiteral("value2"))))
            return false;
        if (r.indexOf(QStringLiteral("value3")) >= 0 && !empty(r.value(QStringLiteral("value3"))))
            return false;
        const QString option = r.value(QStringLiteral("Option")).toString();
        const QVariant value = r.value(QStringLiteral("value1"));
        bool asWritten = option.compare(QLatin1String("CalorinPath"), Qt::CaseInsensitive) == 0 && same(value, calorinPath);
        for (const Seed& seed : seeds)
            asWritten = asWritten
                        || (option.compare(QLatin1String(seed.option), Qt::CaseInsensitive) == 0
                            && same(value, QLatin1String(seed.value)));
        if (!asWritten)
            return false;
    }
    // A start writes no company data.
    for (const Row& r : settings.rows(QStringLiteral("SELECT * FROM company")))
        for (int i = 0; i < r.count(); ++i)
            if (!empty(r.value(i)))
                return false;
    return true;
}

void CheckTables()
{
    // Armed whatever DebugMode says: an old database must not stop the start-up.
    try {
        // First: the job database alone decides it, and a settings database that
        // refuses its seeds must not leave the open job without it.
        recordJobOrigin(app().JobDB);
        seedOptions();
        upgrade();
    } catch (...) {
        LogException(QStringLiteral("Check Tables"), QStringLiteral("MDIForm_Load()"));
    }
}

} // namespace plenara
