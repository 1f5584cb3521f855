/*
 * Keeps the company row of the settings database and the hook to the settings screen's boxes.
 * field and setField index the nine members through one pointer table in the same order as
 * CompanyColumns, so ReadCompanyRow and WriteCompanyRow pair member i with column i.
 * CompanyOnScreen reads the plugged-in boxes first and the stored row otherwise.
 */
#include "CompanyData.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Trap.h"

namespace plenara {

namespace {
CompanyBoxes*& boxesSlot()
{
    static CompanyBoxes* boxes = nullptr;
    return boxes;
}

QString* fieldPtr(CompanyData& d, int index)
{
    QString* fields[CompanyData::FieldCount] = {&d.Company, &d.Address, &d.City,  &d.State,     &d.Zip,
                                                &d.phone,   &d.fax,     &d.email, &d.consultant};
    // An index outside 0 to 8, such as -1 or 9, gives nullptr, so field returns empty text and
    // setField changes nothing.
    return index >= 0 && index < CompanyData::FieldCount ? fields[index] : nullptr;
}
} // namespace

QString CompanyData::field(int index) const
{
    // The cast only lets one table serve both methods; field reads through the pointer and never
    // writes.
    const QString* f = fieldPtr(const_cast<CompanyData&>(*this), index);
    return f ? *f : QString();
}

void CompanyData::setField(int index, const QString& text)
{
    if (QString* f = fieldPtr(*this, index))
        *f = text;
}

const QStringList& CompanyColumns()
{
    static const QStringList columns = {
        QStringLiteral("Company"), QStringLiteral("Address"), QStringLiteral("City"),
        QStringLiteral("State"),   QStringLiteral("Zip"),     QStringLiteral("phone"),
        QStringLiteral("fax"),     QStringLiteral("email"),   QStringLiteral("consultant")};
    return columns;
}

std::optional<CompanyData> ReadCompanyRow()
{
    const Row r = app().SettingsDB.first(QStringLiteral("SELECT * FROM company ORDER BY rowid LIMIT 1"));
    if (r.isEmpty())
        return std::nullopt;
    CompanyData d;
    for (int i = 0; i < CompanyData::FieldCount; ++i)
        d.setField(i, r.value(CompanyColumns()[i]).toString()); // Null reads as empty
    return d;
}

void WriteCompanyRow(const CompanyData& data)
{
    Db& db = app().SettingsDB;
    QStringList quoted;
    QVariantList values;
    for (int i = 0; i < CompanyData::FieldCount; ++i) {
        quoted << quoteId(CompanyColumns()[i]);
        values << data.field(i);
    }
    // The write comes first, so that a busy file is waited for before giving up.
    Transaction tx(db);
    // The join gives each quoted column followed by =?, bound in the order of values; only the row
    // with the lowest rowid is updated.
    const int changed = db.exec(QStringLiteral("UPDATE company SET %1=? WHERE rowid=(SELECT min(rowid) FROM company)")
                                    .arg(quoted.join(QStringLiteral("=?, "))),
                                values);
    if (changed == 0) {
        // Zero changed rows is taken as an empty table; nine fields give eight "?, " plus a final
        // "?".
        const QString marks = QStringLiteral("?, ").repeated(CompanyData::FieldCount - 1) + QStringLiteral("?");
        db.exec(QStringLiteral("INSERT INTO company (%1) VALUES (%2)").arg(quoted.join(QStringLiteral(", ")), marks),
                values);
    }
    tx.commit();
}

void SetCompanyBoxes(CompanyBoxes* boxes)
{
    boxesSlot() = boxes;
}

CompanyBoxes* CurrentCompanyBoxes()
{
    return boxesSlot();
}

CompanyData CompanyOnScreen()
{
    if (CompanyBoxes* b = boxesSlot())
        return b->companyBoxes();
    // Without a settings screen the stored row is read, and an empty table gives empty data.
    return Trap(QStringLiteral("frmSetup"), QStringLiteral("CompanyOnScreen()"), CompanyData{},
                [] { return ReadCompanyRow().value_or(CompanyData{}); });
}

} // namespace plenara
