/*
 * Holds the tables and columns of each database file and turns them into SQL. Small helpers build
 * ColumnDef values, and per-file builders assemble TableDef lists. SchemaTables caches those lists
 * in a static hash keyed by DbFile, which FindTable searches and CreateSchema applies to an open
 * database. CreateSchema creates missing tables, adds missing columns and, for the job files, the
 * node indexes.
 */
#include "Schema.h"
#include "Database.h"

#include <QHash>

namespace plenara {

namespace {

// T builds a column that compares with letter case, and N one that ignores it (nocase, rendered as
// COLLATE NOCASE). Both default to TEXT; the other helpers are T with a fixed type.
ColumnDef T(const char* n, const char* type = "TEXT") { return {QString::fromLatin1(n), QString::fromLatin1(type), false}; }
ColumnDef N(const char* n, const char* type = "TEXT") { return {QString::fromLatin1(n), QString::fromLatin1(type), true}; }
ColumnDef T50(const char* n) { return T(n, "TEXT(50)"); }
ColumnDef D(const char* n) { return T(n, "REAL"); }
ColumnDef I16(const char* n) { return T(n, "SMALLINT"); }
ColumnDef I32(const char* n) { return T(n, "INTEGER"); }
ColumnDef B(const char* n) { return T(n, "BOOLEAN"); }

// Only Job, Tag and Name are nocase here, so comparisons on those three ignore letter case while
// the rest compare as stored.
QList<ColumnDef> nodeColumns()
{
    return {
        // identity and tree state
        N("Job"), I32("Node"), I32("Parent"), N("Tag"), N("Name"), T("nameprefix"), I16("roomnum"),
        I32("ductposition"), I16("Expanded"), B("unsaved"),
        // duct values
        T50("CFM"), D("rfactor"), T50("DuctDia"), T50("Velocity"), T50("ductdianew"), T50("DuctWidth"),
        T50("ductlength"), T50("TEL"), T50("ftgtel"), T("roomloads"), T("ductGroupID"), T("Type"),
        T("Construction"), I32("DDIndex"),
        // trunks
        D("Length"), D("Run"), D("Height"), D("SHGC"), T50("mancfmcksa"), T50("mancfmsa"), T50("mancfmckra"),
        T50("mancfmra"), D("parenttel"),
        // runouts and path totals
        T50("pipeTEL"), D("PipePosTEL"), T50("runouttel"), T("roomname"), D("totaltel"), D("TotalSATEL"),
        D("TotalRATEL"), I32("AlNode"), I32("Runoutcfm"), T("includedCfm"),
        // return junction
        T50("cfmratio"), T50("Group6ID"), D("branchelcalc"), D("trunkelcalc"), D("runouttkcalc"),
        D("totalcalctel"), T("GetDDID"), T("RoomCFM"),
        // systems
        T50("ESP"), T50("SP5"), T50("SP6"), T50("SP7"), T50("SP8"), T50("SP9"), T50("SP10"), T50("SP11"),
        T50("SP12"), T50("SP13"), T50("SP14"), T50("SP15"), T50("Sp16"), T50("CPL"), T50("ASP"), T50("FR"),
        T("designcfm"), T("QueltoSystemName"), T("QueltoSystemNode"), T("roomcfmra"),
        // read by the job check
        D("systemcfm"), D("Direction"), D("rise"), D("slab"), B("isNFRC"), D("NFRCuvalue"), T("shadedd"),
        D("skyknownsa"), D("skycurbsa"), T("skycurbconst"), D("skycurbrvalue"), D("skyhaslight"),
        D("ReturnRoutheight"), T("ReturnRoutconst"), D("ReturnRoutrvalue"),
        // load-calculation columns kept with the rows
        D("TotalCoolSens"), D("TotalCoolLat"), D("TotalHeat"), D("SysCoolSens"), D("SysCoolLat"), D("SysHeat"),
        D("InfCoolSens"), D("InfCoolLat"), D("InfHeat"), D("RLRH"), D("RLRC"), I32("NodeOrder"),
        D("ClgSupplyTemp"), D("SesWindowArea"), D("SesWallArea"), D("SesFloorArea"), D("NetArea"),
        D("TmpLength"), D("TmpWidth"), T50("Floortype"), D("Uvalue"), B("AutoCK"),
    };
}

// The tables shared by both job files. IntLoads spells out its Job column to make it TEXT(50) with
// the nocase flag.
QList<TableDef> jobTables()
{
    return {
        {QStringLiteral("nodes"), nodeColumns()},
        {QStringLiteral("custdata"),
         {N("Job"), T50("tempjob"), T("Date", "DATETIME"), N("Name"), T("Address1"), T("Address2"), T("City"),
          T("State"), T("Zip"), T("HomePh"), T("WorkPh"), T("email"), N("SalesConsultant"), T("Instnotes")}},
        {QStringLiteral("IntLoads"),
         {{QStringLiteral("Job"), QStringLiteral("TEXT(50)"), true}, I32("node"), I32("parent"), T50("tag"),
          T50("pipesize"), T50("pipetype"), T50("insulation"), T50("length"), T50("roomtemp"), T50("watertemp"),
          T50("heatloss"), I32("ID")}},
        {QStringLiteral("IVDAreas"), {N("job"), I32("node")}},
        {QStringLiteral("IVDSettings"), {N("job"), I32("node"), I32("DDIndex")}},
    };
}

// Of this program's own job database only: the saved job that the working rows were
// opened from or last saved to (one row; SavedAs empty for a new job), kept beside
// the rows so that a resumed job knows it after a crash.
QList<TableDef> ownJobTables()
{
    // Starting from the shared list keeps both job files' first five tables in the same order,
    // with JobOrigin appended last.
    QList<TableDef> out = jobTables();
    out << TableDef{QStringLiteral("JobOrigin"), {N("SavedAs", "TEXT(50)")}};
    return out;
}

QList<TableDef> settingsTables()
{
    return {
        {QStringLiteral("settings"),
         {{QStringLiteral("Form"), QStringLiteral("TEXT(50)"), true},
          {QStringLiteral("Option"), QStringLiteral("TEXT(50)"), true},
          T("value1", "TEXT(255)"), T("value2", "TEXT(255)"), T("value3", "TEXT(255)")}},
        {QStringLiteral("company"),
         {T("Company"), T("Address"), T("City"), T("State"), T("Zip"), T("phone"), T("fax"), T("email"),
          T("consultant")}},
        {QStringLiteral("defaults"),
         {T("leftwidth", "FLOAT"), T("shadedd", "TEXT(255)"), B("autoupd"), D("ClgSupplyTemp")}},
    };
}

QList<TableDef> namesTables()
{
    QList<TableDef> out;
    // One table per name list, nine in all. Each has a nocase Name and a roworder, and only trunk
    // adds the three AutoChk columns.
    for (const QString& t : NameListTables()) {
        TableDef def{t, {N("Name"), I16("roworder")}};
        if (t == QLatin1String("trunk"))
            def.columns << B("AutoChkwall") << B("AutoChkfloor") << B("AutoChkceil");
        out << def;
    }
    return out;
}

QList<TableDef> fittingTables()
{
    QList<TableDef> out;
    // The four fitting tables share one column list, and only ReturnRout adds docalc. Afterwards
    // returntnkcalc is appended with its own columns.
    for (const QString& t : FittingTables()) {
        TableDef def{t,
                     {I32("ID"), I32("Group"), N("subtype"), T("Description"), T("Downstream Branches"),
                      T("GridDesc"), T("FtgDesc"), D("EL"), N("pict"), N("bigpict"), T("hot")}};
        if (t == QLatin1String("ReturnRout"))
            def.columns << B("docalc");
        out << def;
    }
    out << TableDef{QStringLiteral("returntnkcalc"),
                    {I32("ID"), I32("Group1"), N("subtype"), D("cfm1cfm2"), D("branchel"), D("trunkel")}};
    return out;
}

QList<TableDef> convTables()
{
    // Makes width followed by h1 to h48, 49 REAL-typed columns after width's INTEGER.
    TableDef def{QStringLiteral("diaconv"), {I32("width")}};
    for (int i = 1; i <= DiaconvColumns; ++i)
        def.columns << ColumnDef{QStringLiteral("h%1").arg(i), QStringLiteral("REAL"), false};
    return {def};
}

} // namespace

// Job and LoadProgram share loaddata.mdb and differ only in the table list SchemaTables gives
// them.
QString DbFileName(DbFile file)
{
    switch (file) {
    case DbFile::Job:
    case DbFile::LoadProgram: return QStringLiteral("loaddata.mdb");
    case DbFile::Settings: return QStringLiteral("settings.mdb");
    case DbFile::Names: return QStringLiteral("names.mdb");
    case DbFile::Fitting: return QStringLiteral("ductftg.mdb");
    case DbFile::Conv: return QStringLiteral("ductconv.mdb");
    }
    return {};
}

const QList<TableDef>& SchemaTables(DbFile file)
{
    // Built once on first call, with an entry for each of the six DbFile values. References and
    // FindTable's pointers point into this static.
    static const QHash<int, QList<TableDef>> all = {
        {int(DbFile::Job), ownJobTables()},        {int(DbFile::LoadProgram), jobTables()},
        {int(DbFile::Settings), settingsTables()}, {int(DbFile::Names), namesTables()},
        {int(DbFile::Fitting), fittingTables()},   {int(DbFile::Conv), convTables()},
    };
    return *all.find(int(file));
}

const TableDef* FindTable(DbFile file, const QString& table)
{
    // Matching ignores case, so the "intloads" of JobTables finds the IntLoads definition; no
    // match returns nullptr.
    for (const TableDef& t : SchemaTables(file))
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

namespace {
QString columnSql(const ColumnDef& c)
{
    // The same text serves CREATE TABLE and ALTER TABLE ADD COLUMN, so an added column gets the
    // same collation as a created one.
    QString s = quoteId(c.name) + QLatin1Char(' ') + c.type;
    if (c.nocase)
        s += QStringLiteral(" COLLATE NOCASE");
    return s;
}
} // namespace

QString CreateTableSql(const TableDef& table)
{
    QStringList cols;
    for (const ColumnDef& c : table.columns)
        cols << columnSql(c);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(table.name), cols.join(QStringLiteral(", ")));
}

void CreateSchema(Db& db, DbFile file)
{
    Transaction tx(db);
    for (const TableDef& t : SchemaTables(file)) {
        // A freshly created table has every column, so the column check is skipped.
        if (!db.tableExists(t.name)) {
            db.exec(CreateTableSql(t));
            continue;
        }
        // Both sides are lowered, so an existing "job" column counts as Job and is not added
        // again.
        QStringList have = db.columns(t.name);
        for (QString& h : have)
            h = h.toLower();
        for (const ColumnDef& c : t.columns)
            if (!have.contains(c.name.toLower()))
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteId(t.name), columnSql(c)));
    }
    // Look-ups go by job with node, parent or tag; keep them quick on large jobs.
    if (file == DbFile::Job || file == DbFile::LoadProgram) {
        // These run after the table loop, so nodes exists; IF NOT EXISTS lets every call repeat
        // them.
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS nodes_job_node ON nodes(Job, Node)"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS nodes_job_parent ON nodes(Job, Parent)"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS nodes_job_tag ON nodes(Job, Tag)"));
    }
    tx.commit();
}

const QStringList& JobTables()
{
    // JobOrigin is not among these five.
    static const QStringList t = {QStringLiteral("intloads"), QStringLiteral("custdata"), QStringLiteral("nodes"),
                                  QStringLiteral("IVDAreas"), QStringLiteral("IVDSettings")};
    return t;
}

const QStringList& NameListTables()
{
    static const QStringList t = {QStringLiteral("system"),   QStringLiteral("zone"),      QStringLiteral("trunk"),
                                  QStringLiteral("runout"),   QStringLiteral("window"),    QStringLiteral("runoutftg"),
                                  QStringLiteral("floor"),    QStringLiteral("returntnk"), QStringLiteral("ReturnRout")};
    return t;
}

const QStringList& FittingTables()
{
    static const QStringList t = {QStringLiteral("trunk"), QStringLiteral("runout"), QStringLiteral("returntnk"),
                                  QStringLiteral("ReturnRout")};
    return t;
}

} // namespace plenara
