/*
 * Maps the customer editor's box indices to custdata columns and CustomerRecord members through
 * one table, and reads, writes and deletes the first row whose Job is 'working'. The table's order
 * fixes the column order of every statement and of the values read and bound, so reading and
 * writing stay in step. Dates are written as yyyy-MM-dd text and read back from several older
 * formats.
 */
#include "CustomerRow.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Editor.h"

namespace plenara {

namespace {

struct BoxColumn {
    int index;
    const char* column;
    QString CustomerRecord::*field;
};

// Box 10 is not in the table: it is the tempjob column, written from the job number and held by no
// record member.
const BoxColumn boxColumns[] = {
    {0, "Name", &CustomerRecord::name},         {1, "Address1", &CustomerRecord::address1},
    {2, "Address2", &CustomerRecord::address2}, {3, "City", &CustomerRecord::city},
    {4, "State", &CustomerRecord::state},       {5, "Zip", &CustomerRecord::zip},
    {6, "HomePh", &CustomerRecord::homePh},     {7, "WorkPh", &CustomerRecord::workPh},
    {8, "email", &CustomerRecord::email},       {11, "SalesConsultant", &CustomerRecord::salesConsultant},
    {24, "Instnotes", &CustomerRecord::instNotes},
};

QString columnList()
{
    QStringList cols;
    for (const BoxColumn& b : boxColumns)
        cols << quoteId(QString::fromLatin1(b.column));
    return cols.join(QLatin1Char(','));
}

} // namespace

const QList<int>& CustomerBoxIndices()
{
    static const QList<int> indices = [] {
        QList<int> out;
        for (const BoxColumn& b : boxColumns)
            out << b.index;
        return out;
    }();
    return indices;
}

QString CustomerColumnOfBox(int index)
{
    for (const BoxColumn& b : boxColumns)
        if (b.index == index)
            return QString::fromLatin1(b.column);
    return index == 10 ? QStringLiteral("tempjob") : QString();
}

QString CustomerBoxValue(const CustomerRecord& r, int index)
{
    for (const BoxColumn& b : boxColumns)
        if (b.index == index)
            return r.*(b.field);
    return {};
}

void SetCustomerBoxValue(CustomerRecord& r, int index, const QString& value)
{
    for (const BoxColumn& b : boxColumns)
        if (b.index == index)
            r.*(b.field) = value;
}

QDate ParseStoredDate(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
        return stored.toDate();
    const QString text = stored.toString().trimmed();
    // fromString needs the whole text to match, so a date followed by a time fails these formats
    // and goes on to the date-and-time ones.
    for (const char* format : {"yyyy-MM-dd", "MM/dd/yyyy", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    // Older files hold a date with its time, as the Windows program wrote it.
    for (const char* format : {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt.date();
    }
    // ISO date-time text is the last try; any other text gives an invalid date.
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate();
}

std::optional<CustomerRecord> ReadWorkingCustomer(Db& db)
{
    const Row r = db.first(QStringLiteral("SELECT \"Date\",%1 FROM custdata WHERE Job='working' ORDER BY rowid LIMIT 1")
                               .arg(columnList()));
    if (r.isEmpty())
        return std::nullopt;
    CustomerRecord out;
    out.date = ParseStoredDate(r.value(0));
    // Text that is no date is kept whole, so a later write stores it back unchanged; a Null Date
    // leaves both date and dateText empty.
    if (!out.date.isValid())
        out.dateText = r.value(0).toString();
    // Column 0 is Date, so the box columns follow from 1 in table order.
    int i = 1;
    for (const BoxColumn& b : boxColumns)
        out.*(b.field) = r.value(i++).toString();
    return out;
}

bool WriteWorkingCustomer(Db& db, const CustomerRecord& record, const QString& jobNumber)
{
    // The bind order is tempjob, Date, then the box columns, matching both the UPDATE's sets and
    // the INSERT's columns after the literal Job.
    QVariantList binds{jobNumber};
    // A date is stored as yyyy-MM-dd; text that is no date is kept as it stood.
    if (record.date.isValid())
        binds << record.date.toString(Qt::ISODate);
    else if (!record.dateText.isEmpty())
        binds << record.dateText;
    else
        binds << QVariant();
    for (const BoxColumn& b : boxColumns)
        binds << record.*(b.field);

    Transaction tx(db);
    const QVariant rowid = db.scalar(QStringLiteral("SELECT rowid FROM custdata WHERE Job='working' ORDER BY rowid LIMIT 1"));
    if (rowid.isValid()) {
        QStringList sets{QStringLiteral("Job='working'"), QStringLiteral("tempjob=?"), QStringLiteral("\"Date\"=?")};
        for (const BoxColumn& b : boxColumns)
            sets << quoteId(QString::fromLatin1(b.column)) + QStringLiteral("=?");
        // The rowid goes last, for WHERE rowid=?.
        binds << rowid;
        db.exec(QStringLiteral("UPDATE custdata SET %1 WHERE rowid=?").arg(sets.join(QLatin1Char(','))), binds);
    } else {
        QStringList marks;
        // One mark per bound value: 2 plus 11 columns gives 13, while Job takes the literal
        // 'working'.
        for (int i = 0; i < binds.size(); ++i)
            marks << QStringLiteral("?");
        db.exec(QStringLiteral("INSERT INTO custdata (Job,tempjob,\"Date\",%1) VALUES ('working',%2)")
                    .arg(columnList(), marks.join(QLatin1Char(','))),
                binds);
    }
    tx.commit();
    // True only when no working row existed and one was inserted.
    return !rowid.isValid();
}

void DeleteWorkingCustomer(Db& db)
{
    // Only the first working row is deleted; any later duplicates stay.
    db.exec(QStringLiteral("DELETE FROM custdata WHERE rowid=(SELECT rowid FROM custdata WHERE Job='working' "
                           "ORDER BY rowid LIMIT 1)"));
}

CustomerBoxes* CustomerEditorBoxes()
{
    if (!app().editors)
        return nullptr;
    // The result is also nullptr when frmCustInfo's editor is not a CustomerBoxes.
    return dynamic_cast<CustomerBoxes*>(app().editors->editor(QStringLiteral("frmCustInfo")));
}

} // namespace plenara
