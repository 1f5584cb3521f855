#include "LoadProgramLink.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "tree/JobStore.h"
#include "tree/TreeState.h"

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
    const int boxes[] = {0, 1, 2, 3, 4, 5, 6, 7, 11};
    for (int i = 0; i < 9; ++i)
        SetCustomerBoxValue(c.fields, boxes[i], r.value(2 + i).toString());
    return c;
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

} // namespace plenara
