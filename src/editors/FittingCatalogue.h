#pragma once
// The fitting catalogue as the duct editors read it: one table per duct kind of the
// read-only ductftg.mdb (FittingDB). The table name comes from a fixed list; every
// value goes in bound, so an ID or a picture name can never change a statement.
#include <QString>
#include <optional>
#include <vector>

namespace plenara {

// One catalogue row.
struct FittingRecord {
    qint64 ID = 0;
    QString Group;
    QString subtype;
    QString Description;
    QString GridDesc;
    QString FtgDesc;
    QString DownstreamBranches;
    double EL = 0;
    QString pict;
    QString bigpict;
    QString hot;
    bool docalc = false;

    // "Group-subtype", the list's Type cell.
    QString typeText() const;
    // "Group-subtype, Description", the label under the picker.
    QString label() const;
    // "Group GridDesc Description", the group list's entry.
    QString groupLabel() const;
    // A level of the picker by its column name ("Description", "Group", "Subtype",
    // "Downstream Branches"; letter case ignored). Empty for an unknown name.
    QString level(const QString& column) const;
};

class FittingCatalogue {
public:
    // table: "trunk", "runout", "returntnk" or "ReturnRout"; any other name raises an error.
    explicit FittingCatalogue(const QString& table);
    const QString& table() const { return m_table; }

    // The group pictures in name order: one group per distinct bigpict.
    QStringList groups() const;
    // A group's rows by subtype; the first is the group's first fitting.
    std::vector<FittingRecord> groupRows(const QString& bigpict) const;
    std::optional<FittingRecord> groupFirst(const QString& bigpict) const;
    std::optional<FittingRecord> byId(qint64 id) const;
    // The fitting whose own picture (and hot spot) has that name.
    std::optional<FittingRecord> byPict(const QString& pict) const;
    // Every row by ID, for the picker.
    std::vector<FittingRecord> all() const;

    // The four tables, in the members' order.
    static const QStringList& tables();

private:
    std::vector<FittingRecord> select(const QString& where, const QString& order, const QVariantList& binds) const;
    QString m_table;
};

// Paths of the pictures in the data folder: bmp/<name>, bmp/<pict>.bmp, bmp/hsp/<hot>.
QString GroupPicturePath(const FittingRecord& r);
QString FittingPicturePath(const FittingRecord& r);
QString HotSpotMapPath(const FittingRecord& r);

} // namespace plenara
