#include "LoadProgramLink.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/DbFailure.h"
#include "core/Errors.h"
#include "core/OpenDb.h"
#include "core/Prompter.h"
#include "tree/JobStore.h"
#include "tree/TreeState.h"

#include <QFile>
#include <QFileInfo>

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

namespace {

// Why SQLite refused the file, in words: what the file is, when it is no database.
QString refusalReason(const QString& path, DbFailure kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read");
    const QByteArray head = f.read(100);
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("it is an Access-format database, which this program cannot read");
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("it is not a database");
    if (kind == DbFailure::Damaged || kind == DbFailure::NotADatabase)
        return QStringLiteral("it is damaged");
    const QString reason = DbFailureReason(kind);
    return reason.isEmpty() ? QStringLiteral("the database file cannot be opened") : reason;
}

} // namespace

QString LoadProgramFailureText(const QString& reason, DbFailure kind)
{
    // Waiting for the other program, or for the disk, mends a failure that passes;
    // anything else is mended by choosing the right file.
    const QString remedy = DbFailurePasses(kind)
                               ? DbFailureRemedy(kind)
                               : QStringLiteral("Its path is set in Setup, on the tab \"Company Information\", with "
                                                "\"Select Calorin Path\".");
    return QStringLiteral("The load program's job database ") + app().CalorinPath
           + QStringLiteral(" could not be read because ") + reason + QStringLiteral(". Nothing was changed.\r\n\r\n")
           + remedy;
}

QString LoadProgramFailureText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return LoadProgramFailureText(PlainReason(e), DbFailureOf(e));
    } catch (...) {
        return LoadProgramFailureText(QStringLiteral("an unexpected failure"));
    }
}

bool OpenLoadProgramDb()
{
    AppState& a = app();
    // A folder is told as every other refusal is, with where the path is set.
    if (QFileInfo(a.CalorinPath).isDir()) {
        Message(LoadProgramFailureText(QStringLiteral("it is a folder, not a database file")), Icon::Exclamation);
        return false;
    }
    int refused = 0;
    if (OpenDB(a.CalorinDB, a.CalorinPath, DbAccess::External, &refused))
        return true;
    // A missing file has been told already.
    if (refused != 0) {
        const DbFailure kind = DbFailureOf(refused);
        Message(LoadProgramFailureText(refusalReason(a.CalorinPath, kind), kind), Icon::Exclamation);
    }
    return false;
}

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
