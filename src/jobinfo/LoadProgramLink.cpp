#include "LoadProgramLink.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/TextTests.h"
#include "tree/JobStore.h"
#include "tree/TreeState.h"

#include <algorithm>

namespace plenara {

namespace {

// The columns the import reads; a database lacking one fails the statement.
const QString columns = QStringLiteral(
    "Job, tempjob, Name, Address1, Address2, City, State, Zip, HomePh, WorkPh, SalesConsultant");

LoadProgramCustomer fromRow(const Row& r)
{
    LoadProgramCustomer c;
    c.job = r.value(0).toString();
    c.tempjob = r.value(1).toString();
    int column = 2;
    for (int index : ImportedBoxIndices())
        SetCustomerBoxValue(c.fields, index, r.value(column++).toString());
    return c;
}

QString boxLabel(int index)
{
    switch (index) {
    case 10: return QStringLiteral("Job#");
    case 0: return QStringLiteral("Customer Name");
    case 1: return QStringLiteral("Address");
    case 2: return QStringLiteral("Address, second line");
    case 3: return QStringLiteral("City");
    case 4: return QStringLiteral("State");
    case 5: return QStringLiteral("Zip");
    case 6: return QStringLiteral("Home Phone");
    case 7: return QStringLiteral("Work Phone");
    case 11: return QStringLiteral("Sales Consultant");
    default: return {};
    }
}

// A box's text in the question: on one line, one longer than any address cut, so
// that ten changed boxes still fit on the screen.
QString shown(const QString& text)
{
    constexpr int room = 60;
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (VisibleCharacterCount(line) <= room)
        return line;
    return CutAtCharacter(line, room) + QChar(0x2026);
}

} // namespace

std::optional<LoadProgramCustomer> ReadLoadProgramOpenJob(Db& db)
{
    // Db::first reads the row and finishes the statement, so no read lock of ours
    // stays to block the load program's own saves.
    const Row r = db.first(
        QStringLiteral("SELECT %1 FROM custdata WHERE Job='working' COLLATE NOCASE ORDER BY rowid LIMIT 1").arg(columns));
    if (r.isEmpty())
        return std::nullopt;
    return fromRow(r);
}

std::optional<LoadProgramCustomer> ReadLoadProgramJob(Db& db, const QString& job)
{
    // Exactly this number: no pattern, no letter case folded.
    const Row r = db.first(
        QStringLiteral("SELECT %1 FROM custdata WHERE Job=? COLLATE BINARY ORDER BY rowid LIMIT 1").arg(columns), {job});
    if (r.isEmpty())
        return std::nullopt;
    return fromRow(r);
}

QString LinkToLoadProgramOpenJob(const LoadProgramCustomer& c)
{
    treeState().CalorinTempJob = c.tempjob;
    treeState().CalorinJob.clear();
    return IsWorkingKey(c.tempjob) ? QString() : c.tempjob;
}

QString LinkToLoadProgramJob(const LoadProgramCustomer& c)
{
    treeState().CalorinTempJob.clear();
    treeState().CalorinJob = c.job;
    return c.job;
}

const QList<int>& ImportedBoxIndices()
{
    static const QList<int> indices = {0, 1, 2, 3, 4, 5, 6, 7, 11};
    return indices;
}

bool PageHoldsImportData(const CustomerBoxes& page)
{
    // "working" is what a job resumed without a customer row shows: the open job's
    // own key, never a number the user gave.
    const QString job = page.txtcust(10).trimmed();
    if (!job.isEmpty() && !IsWorkingKey(job))
        return true;
    for (int index : ImportedBoxIndices())
        if (!page.txtcust(index).trimmed().isEmpty())
            return true;
    return false;
}

QList<BoxChange> RelinkChanges(const CustomerBoxes& page, const CustomerRecord& fields, const QString& number)
{
    QList<BoxChange> out;
    if (page.txtcust(10) != number)
        out << BoxChange{10, page.txtcust(10), number};
    for (int index : ImportedBoxIndices()) {
        const QString to = CustomerBoxValue(fields, index);
        if (page.txtcust(index) != to)
            out << BoxChange{index, page.txtcust(index), to};
    }
    return out;
}

bool RelinkReplacesText(const QList<BoxChange>& changes)
{
    return std::any_of(changes.begin(), changes.end(), [](const BoxChange& c) {
        const QString from = c.from.trimmed();
        return !from.isEmpty() && !(c.index == 10 && IsWorkingKey(from));
    });
}

QString RelinkQuestion(const QString& source, const QList<BoxChange>& changes, const QString& taken, bool linked)
{
    QStringList lines;
    for (const BoxChange& c : changes)
        lines << boxLabel(c.index) + QStringLiteral(": ") + shown(c.from) + QStringLiteral(" \u2192 ") + shown(c.to);
    QString out = QStringLiteral("Taking the customer of ") + source + QStringLiteral(" would change these boxes:\r\n\r\n") +
                  lines.join(QStringLiteral("\r\n"));
    if (!taken.isEmpty())
        out += QStringLiteral("\r\n\r\n") + taken;
    out += QStringLiteral("\r\n\r\nChange them? Yes changes them, No keeps them");
    if (linked)
        out += QStringLiteral("; either way this job is now linked to ") + source;
    return out + QLatin1Char('.');
}

} // namespace plenara
