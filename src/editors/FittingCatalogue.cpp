/*
 * Reads fitting rows from one of four fixed tables in the fitting database and turns each row into
 * a FittingRecord. The constructor accepts only a name from tables(), so every query names a known
 * table. select builds the statement from where and order text given by this file's callers, with
 * values passed as binds, and the group, ID and picture lookups all go through it. Null columns
 * become empty strings, and picture paths are built under the data folder's bmp folder.
 */
#include "FittingCatalogue.h"
#include "core/AppState.h"
#include "core/Errors.h"
#include "core/Numbers.h"

namespace plenara {

QString FittingRecord::typeText() const
{
    return Group + QLatin1Char('-') + subtype;
}

QString FittingRecord::label() const
{
    return typeText() + QStringLiteral(", ") + Description;
}

QString FittingRecord::groupLabel() const
{
    return QStringLiteral("Group ") + GridDesc + QLatin1Char(' ') + Description;
}

QString FittingRecord::level(const QString& column) const
{
    // Each comparison ignores letter case, so "group" and "GROUP" both give Group; a name matching
    // none of the four gives an empty string.
    if (column.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0)
        return Description;
    if (column.compare(QLatin1String("Group"), Qt::CaseInsensitive) == 0)
        return Group;
    if (column.compare(QLatin1String("Subtype"), Qt::CaseInsensitive) == 0)
        return subtype;
    if (column.compare(QLatin1String("Downstream Branches"), Qt::CaseInsensitive) == 0)
        return DownstreamBranches;
    return {};
}

const QStringList& FittingCatalogue::tables()
{
    static const QStringList t = {QStringLiteral("trunk"), QStringLiteral("runout"), QStringLiteral("returntnk"),
                                  QStringLiteral("ReturnRout")};
    return t;
}

FittingCatalogue::FittingCatalogue(const QString& table)
{
    // m_table takes the list's own string, so it only ever holds one of the four names; here the
    // match is exact and case-sensitive, unlike level().
    for (const QString& t : tables())
        if (t == table)
            m_table = t;
    // Still empty when no name matched, for example "Trunk" with a capital T.
    if (m_table.isEmpty())
        throw PlenaraError(err::Database, QStringLiteral("No fitting table ") + table);
}

namespace {

QString textOf(const Row& r, const char* column)
{
    const QVariant v = r.value(QLatin1String(column));
    // A Null value becomes an empty string rather than the text form of the Null.
    return v.isNull() ? QString() : v.toString();
}

FittingRecord recordOf(const Row& r)
{
    FittingRecord f;
    f.ID = qint64(LeadingNumber(r.value(QStringLiteral("ID"))));
    f.Group = textOf(r, "Group");
    f.subtype = textOf(r, "subtype");
    f.Description = textOf(r, "Description");
    f.GridDesc = textOf(r, "GridDesc");
    f.FtgDesc = textOf(r, "FtgDesc");
    f.DownstreamBranches = textOf(r, "Downstream Branches");
    f.EL = LeadingNumber(r.value(QStringLiteral("EL")));
    f.pict = textOf(r, "pict");
    f.bigpict = textOf(r, "bigpict");
    f.hot = textOf(r, "hot");
    const QVariant calc = r.value(QStringLiteral("docalc"));
    // True for the text "True" in any letter case or for any value whose leading number is
    // nonzero; an invalid or Null value is false.
    f.docalc = calc.isValid() && !calc.isNull() &&
               (calc.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || LeadingNumber(calc) != 0);
    return f;
}

} // namespace

std::vector<FittingRecord> FittingCatalogue::select(const QString& where, const QString& order,
                                                    const QVariantList& binds) const
{
    // Only the quoted table name is spliced into the text; where and order are fixed strings from
    // the callers below, and values go in through binds.
    QString sql = QStringLiteral("SELECT * FROM ") + quoteId(m_table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    std::vector<FittingRecord> out;
    for (const Row& r : app().FittingDB.rows(sql, binds))
        out.push_back(recordOf(r));
    return out;
}

QStringList FittingCatalogue::groups() const
{
    QStringList out;
    for (const Row& r : app().FittingDB.rows(QStringLiteral("SELECT DISTINCT bigpict FROM %1 ORDER BY bigpict")
                                                 .arg(quoteId(m_table))))
        out << r.value(0).toString();
    return out;
}

std::vector<FittingRecord> FittingCatalogue::groupRows(const QString& bigpict) const
{
    return select(QStringLiteral("bigpict = ?"), QStringLiteral("subtype, ID"), {bigpict});
}

std::optional<FittingRecord> FittingCatalogue::groupFirst(const QString& bigpict) const
{
    // groupRows already filters on bigpict = ?, so this keeps the first row, in subtype then ID
    // order, whose bigpict also matches when letter case is ignored.
    for (FittingRecord& r : groupRows(bigpict))
        if (r.bigpict.compare(bigpict, Qt::CaseInsensitive) == 0)
            return std::move(r);
    return std::nullopt;
}

std::optional<FittingRecord> FittingCatalogue::byId(qint64 id) const
{
    // Ordered by rowid so that, when several rows share an ID, the first stored row is returned.
    auto rows = select(QStringLiteral("ID = ?"), QStringLiteral("rowid"), {id});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<FittingRecord> FittingCatalogue::byPict(const QString& pict) const
{
    auto rows = select(QStringLiteral("pict = ?"), QStringLiteral("rowid"), {pict});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<FittingRecord> FittingCatalogue::all() const
{
    return select(QString(), QStringLiteral("ID"), {});
}

QString GroupPicturePath(const FittingRecord& r)
{
    // The group picture uses bigpict as stored, with no extension added, unlike the fitting
    // picture.
    return app().DataFolder + QStringLiteral("/bmp/") + r.bigpict;
}

QString FittingPicturePath(const FittingRecord& r)
{
    return app().DataFolder + QStringLiteral("/bmp/") + r.pict + QStringLiteral(".bmp");
}

QString HotSpotMapPath(const FittingRecord& r)
{
    return app().DataFolder + QStringLiteral("/bmp/hsp/") + r.hot;
}

} // namespace plenara
