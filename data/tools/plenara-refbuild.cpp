// Builds the reference data that ships with the program from the reviewable
// sources beside it: ductconv.mdb (computed), ductftg.mdb and names.mdb (from the
// CSV files), the fitting pictures and the group pictures' hot-spot maps, and the
// user manual (from its Markdown text).
//
//   plenara-refbuild <data source folder> <share folder>
#include "Csv.h"
#include "FittingArt.h"
#include "Manual.h"

#include "core/Database.h"
#include "core/HotSpotMap.h"
#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstdio>

using namespace plenara;
using namespace refbuild;

namespace {

// For faults with no CSV line to point at. main catches the DataError and prints its message.
[[noreturn]] void fail(const QString& message)
{
    throw DataError(message.toStdString());
}

// Round equivalent of a rectangular duct, Huebscher's equation, in inches.
double Huebscher(double a, double b)
{
    // Example: a 10 × 10 duct gives 1.30 · 100^0.625 / 20^0.25 = 1.30 · 17.78 / 2.115 ≈ 10.93.
    return 1.30 * std::pow(a * b, 0.625) / std::pow(a + b, 0.25);
}

constexpr int DiaconvWidths = 60;

// One placeholder per column in schema order, so callers must append their bind values in
// t.columns order, as every loop here does.
QString insertSql(const TableDef& t)
{
    QStringList cols, marks;
    for (const ColumnDef& c : t.columns) {
        cols << quoteId(c.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteId(t.name), cols.join(u','), marks.join(u','));
}

// Writes a database to a new file and puts it in place only when it is complete.
template <typename Fill> void writeDatabase(const QString& shareDir, DbFile file, Fill fill)
{
    const QString path = shareDir + QLatin1Char('/') + DbFileName(file);
    const QString tmp = path + QStringLiteral(".new");
    // Clears a ".new" file left by an earlier failed run, so the database is created fresh.
    QFile::remove(tmp);
    {
        // The Db lives only in this block, so it is closed before the file is renamed.
        Db db(QStringLiteral("refbuild"));
        if (db.open(tmp, false) != 0)
            fail(QStringLiteral("cannot create %1").arg(tmp));
        CreateSchema(db, file);
        // Everything is filled in one transaction. An exception from fill skips commit and the
        // rename, so the file already in place stays as it was.
        Transaction tx(db);
        fill(db);
        tx.commit();
        db.close();
    }
    // rename does not overwrite, so the old database is removed first.
    QFile::remove(path);
    if (!QFile::rename(tmp, path))
        fail(QStringLiteral("cannot move %1 into place").arg(path));
}

// One CSV field as the value of a column of the given SQL type.
QVariant fieldValue(const CsvFile& csv, const CsvRow& row, const ColumnDef& col)
{
    // value throws if the column is missing; checkHeader has already made sure every schema column
    // is present.
    const QString v = csv.value(row, col.name);
    // Empty fields are rejected for every type, so no column is ever bound as an empty or null
    // value.
    if (v.isEmpty())
        csv.fail(row.line, QStringLiteral("\"%1\" is empty").arg(col.name));
    bool ok = true;
    QVariant out;
    // "1.5" fails an INTEGER column and "abc" a REAL one. BOOLEAN accepts exactly True or False
    // and stores 1 or 0. Any other type is stored as the text itself.
    if (col.type == QLatin1String("INTEGER") || col.type == QLatin1String("SMALLINT"))
        out = v.toInt(&ok);
    else if (col.type == QLatin1String("REAL"))
        out = v.toDouble(&ok);
    else if (col.type == QLatin1String("BOOLEAN")) {
        ok = v == QLatin1String("True") || v == QLatin1String("False");
        out = v == QLatin1String("True") ? 1 : 0;
    } else
        out = v;
    if (!ok)
        csv.fail(row.line, QStringLiteral("\"%1\" is not a valid %2: %3").arg(col.name, col.type, v));
    return out;
}

// Every column of the table except those named in skip, plus the extra columns.
void checkHeader(const CsvFile& csv, const TableDef& t, const QStringList& skip, const QStringList& extra)
{
    // Every wanted column must exist, because column throws otherwise, and the header may hold
    // nothing else; the CSV's column order is free.
    QStringList want = extra;
    for (const ColumnDef& c : t.columns)
        if (!skip.contains(c.name))
            want << c.name;
    for (const QString& w : want)
        csv.column(w);
    for (const QString& h : csv.header())
        if (!want.contains(h))
            csv.fail(1, QStringLiteral("unknown column \"%1\"").arg(h));
}

void buildConv(const QString& shareDir)
{
    writeDatabase(shareDir, DbFile::Conv, [](Db& db) {
        const TableDef* t = FindTable(DbFile::Conv, QStringLiteral("diaconv"));
        const QString sql = insertSql(*t);
        for (int w = 1; w <= DiaconvWidths; ++w) {
            // Each row starts with the width w, then holds one rounded equivalent diameter per
            // height 1..DiaconvColumns. For example, w = 10, h = 10 gives 10.9.
            QVariantList row{w};
            for (int h = 1; h <= DiaconvColumns; ++h)
                row << std::floor(Huebscher(w, h) * 10 + 0.5) / 10;
            db.exec(sql, row);
        }
    });
}

struct Group {
    QString table;
    QString hot;
    ArtStyle style;
    QMap<QString, GroupCell> cells; // by subtype, so the picture runs A, B, C...
};

struct Pictures {
    QMap<QString, QPair<QString, ArtStyle>> fittings; // pict -> shape, style
    QMap<QString, Group> groups;                      // bigpict -> group
};

ArtStyle styleOf(const QString& table)
{
    // Only these table names change the style; every other fitting table draws wide with supply
    // arrows.
    const bool runout = table == QLatin1String("runout") || table == QLatin1String("ReturnRout");
    const bool ret = table == QLatin1String("returntnk") || table == QLatin1String("ReturnRout");
    return {runout, ret};
}

void buildFittings(const QString& srcDir, const QString& shareDir, Pictures& pics)
{
    // Letters, digits, underscore and hyphen only, with no dot or slash, so each name is a single
    // file name inside the picture folders.
    static const QRegularExpression baseName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    writeDatabase(shareDir, DbFile::Fitting, [&](Db& db) {
        for (const QString& table : FittingTables()) {
            const CsvFile csv(srcDir + QStringLiteral("/catalogue/") + table + QStringLiteral(".csv"));
            const TableDef* t = FindTable(DbFile::Fitting, table);
            // The build lists the picture files from these six leading columns.
            if (csv.header().mid(0, 6) != QStringList{"ID", "Group", "subtype", "pict", "bigpict", "hot"})
                csv.fail(1, QStringLiteral("the header must begin with ID,Group,subtype,pict,bigpict,hot"));
            // shape is required in the CSV but is not a database column; it only drives the
            // drawing.
            checkHeader(csv, *t, {}, {QStringLiteral("shape")});
            const QString sql = insertSql(*t);
            const ArtStyle style = styleOf(table);
            QSet<int> ids;
            QSet<QString> labels;
            for (const CsvRow& row : csv.rows()) {
                QVariantList binds;
                for (const ColumnDef& c : t->columns)
                    binds << fieldValue(csv, row, c);
                // The row is inserted before it is checked. A later failure throws out of
                // writeDatabase before the commit and the rename.
                db.exec(sql, binds);

                const int id = csv.value(row, QStringLiteral("ID")).toInt();
                const QString group = csv.value(row, QStringLiteral("Group"));
                const QString subtype = csv.value(row, QStringLiteral("subtype"));
                const QString pict = csv.value(row, QStringLiteral("pict"));
                const QString bigpict = csv.value(row, QStringLiteral("bigpict"));
                const QString hot = csv.value(row, QStringLiteral("hot"));
                const QString shape = csv.value(row, QStringLiteral("shape"));
                // ids and labels are reset for each table, so duplicates are detected only within
                // one table.
                if (ids.contains(id))
                    csv.fail(row.line, QStringLiteral("ID %1 appears twice").arg(id));
                ids.insert(id);
                if (labels.contains(group + u'-' + subtype))
                    csv.fail(row.line, QStringLiteral("fitting %1-%2 appears twice").arg(group, subtype));
                labels.insert(group + u'-' + subtype);
                if (subtype.size() != 1 || subtype.at(0) < u'A' || subtype.at(0) > u'Z')
                    csv.fail(row.line, QStringLiteral("subtype must be one capital letter"));
                if (!baseName.match(pict).hasMatch())
                    csv.fail(row.line, QStringLiteral("pict must be a plain file base name"));
                if (!bigpict.endsWith(QLatin1String(".bmp")) || !baseName.match(bigpict.chopped(4)).hasMatch())
                    csv.fail(row.line, QStringLiteral("bigpict must be a plain file name ending .bmp"));
                if (!hot.endsWith(QLatin1String(".hsp")) || !baseName.match(hot.chopped(4)).hasMatch())
                    csv.fail(row.line, QStringLiteral("hot must be a plain file name ending .hsp"));
                // pics spans all tables, so a pict must be unique across every fitting table and
                // must not match a group picture recorded so far.
                if (pics.fittings.contains(pict) || pics.groups.contains(pict + QStringLiteral(".bmp")))
                    csv.fail(row.line, QStringLiteral("picture %1 is used twice").arg(pict));
                if (!IsKnownShape(shape))
                    csv.fail(row.line, QStringLiteral("unknown shape \"%1\"").arg(shape));
                pics.fittings.insert(pict, {shape, style});

                // operator[] creates an empty Group on first use, and its empty table marks it as
                // new.
                Group& g = pics.groups[bigpict];
                if (g.table.isEmpty()) {
                    g.table = table;
                    g.hot = hot;
                    g.style = style;
                } else if (g.table != table || g.hot != hot) {
                    csv.fail(row.line, QStringLiteral("group picture %1 is shared with another group or map").arg(bigpict));
                }
                g.cells.insert(subtype, {pict, group + u'-' + subtype, shape});
            }
        }

        // The calc table has no picture columns; its rows are only checked against the schema and
        // inserted.
        const TableDef* calc = FindTable(DbFile::Fitting, QStringLiteral("returntnkcalc"));
        const CsvFile csv(srcDir + QStringLiteral("/catalogue/returntnkcalc.csv"));
        checkHeader(csv, *calc, {}, {});
        const QString sql = insertSql(*calc);
        for (const CsvRow& row : csv.rows()) {
            QVariantList binds;
            for (const ColumnDef& c : calc->columns)
                binds << fieldValue(csv, row, c);
            db.exec(sql, binds);
        }
    });
}

void buildNames(const QString& srcDir, const QString& shareDir)
{
    writeDatabase(shareDir, DbFile::Names, [&](Db& db) {
        for (const QString& table : NameListTables()) {
            const CsvFile csv(srcDir + QStringLiteral("/names/") + table + QStringLiteral(".csv"));
            const TableDef* t = FindTable(DbFile::Names, table);
            // The order of the lines is the list's order.
            checkHeader(csv, *t, {QStringLiteral("roworder")}, {});
            const QString sql = insertSql(*t);
            // roworder is not read from the CSV. It counts rows from 1 in file order, skipping
            // nothing but blank lines.
            int order = 0;
            for (const CsvRow& row : csv.rows()) {
                ++order;
                QVariantList binds;
                for (const ColumnDef& c : t->columns)
                    binds << (c.name == QLatin1String("roworder") ? QVariant(order) : fieldValue(csv, row, c));
                db.exec(sql, binds);
            }
        }
    });
}

void save(const QImage& img, const QString& path)
{
    // Always written as BMP, whatever the path's suffix.
    if (!img.save(path, "BMP"))
        fail(QStringLiteral("cannot write %1").arg(path));
}

// Removes the files with the suffix that this run did not write (a renamed fitting).
void removeStale(const QString& dir, const QString& suffix, const QSet<QString>& keep)
{
    const QStringList files = QDir(dir).entryList({QStringLiteral("*") + suffix}, QDir::Files);
    for (const QString& f : files)
        if (!keep.contains(f))
            QFile::remove(dir + QLatin1Char('/') + f);
}

void buildPictures(const QString& shareDir, const Pictures& pics)
{
    const QString bmp = shareDir + QStringLiteral("/bmp");
    const QString hsp = bmp + QStringLiteral("/hsp");
    QSet<QString> bmps, maps;
    // QMap iterates in key order. Fitting files are the pict name plus ".bmp", while group files
    // use bigpict, which already ends in ".bmp".
    for (auto it = pics.fittings.cbegin(); it != pics.fittings.cend(); ++it) {
        save(FittingPicture(it.value().first, it.value().second), bmp + u'/' + it.key() + QStringLiteral(".bmp"));
        bmps.insert(it.key() + QStringLiteral(".bmp"));
    }
    for (auto it = pics.groups.cbegin(); it != pics.groups.cend(); ++it) {
        HotSpotMap map;
        // values() comes back in subtype order, so cells run A, B, C from left to right.
        save(GroupPicture(it.value().cells.values(), it.value().style, map), bmp + u'/' + it.key());
        bmps.insert(it.key());
        // buildFittings only ties each group picture to one map; two group pictures naming the
        // same map are caught here.
        if (maps.contains(it.value().hot))
            fail(QStringLiteral("hot-spot map %1 serves two groups").arg(it.value().hot));
        QFile f(hsp + u'/' + it.value().hot);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write %1").arg(f.fileName()));
        f.write(QByteArrayLiteral("# Hot spots of ") + it.key().toUtf8() + QByteArrayLiteral(": one region per fitting, named after its pict\n"));
        f.write(map.toText().toUtf8());
        f.close();
        maps.insert(it.value().hot);
    }
    // Runs after every file is written. Any .bmp or .hsp not written in this run is deleted.
    removeStale(bmp, QStringLiteral(".bmp"), bmps);
    removeStale(hsp, QStringLiteral(".hsp"), maps);
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures are drawn off screen; no display is needed to build.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() includes the program name, so two folders make three entries. Exit code 2 means
    // wrong usage, 1 means a build error.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: plenara-refbuild <data source folder> <share folder>\n");
        return 2;
    }
    const QString src = args.at(1), share = args.at(2);
    try {
        // mkpath also creates the share folder and bmp if missing.
        if (!QDir().mkpath(share + QStringLiteral("/bmp/hsp")))
            fail(QStringLiteral("cannot create %1/bmp/hsp").arg(share));
        buildConv(share);
        Pictures pics;
        // Must come before buildPictures: it fills pics while writing the fitting database. The
        // databases are written first, so a later picture or manual failure leaves the new
        // databases in place.
        buildFittings(src, share, pics);
        buildNames(src, share);
        buildPictures(share, pics);
        WriteManual(src + QStringLiteral("/manual/Plenara_Manual.md"), share + QStringLiteral("/Plenara_Manual.pdf"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plenara-refbuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
