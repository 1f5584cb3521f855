#pragma once
// The link of the open job to a job of the load program, and what the customer
// import reads of that program's job database (custdata, read only).
#include "CustomerRow.h"
#include "core/OpenDb.h"

#include <QList>
#include <QString>
#include <optional>

namespace plenara {

class Db;

// A load-program customer row: its key, its typed job number and the nine fields
// the import copies into the customer editor.
struct LoadProgramCustomer {
    QString job;
    QString tempjob;
    CustomerRecord fields; // name, addresses, city, state, zip, phones, consultant
};

// The load program's open job (its first working customer row); nothing when the
// load program has none. Failures pass on.
std::optional<LoadProgramCustomer> ReadLoadProgramOpenJob(Db& db);

// The saved load-program job with exactly this number; nothing when there is none.
// Failures pass on.
std::optional<LoadProgramCustomer> ReadLoadProgramJob(Db& db, const QString& job);

// Links the open job to the load program's open job: CalorinTempJob takes its
// tempjob, CalorinJob is emptied; an empty tempjob leaves no link at all. Returns
// the number for the job number box (empty for "working" or none).
QString LinkToLoadProgramOpenJob(const LoadProgramCustomer& c);

// Links the open job to a saved load-program job; returns its number for the box.
QString LinkToLoadProgramJob(const LoadProgramCustomer& c);

// The customer boxes the import copies: 0 to 7 and 11.
const QList<int>& ImportedBoxIndices();

// True when the page holds text in a box the import copies or a job number in the
// Job# box.
bool PageHoldsImportData(const CustomerBoxes& page);

// A box that taking a load-program job would change; index 10 is the Job# box.
struct BoxChange {
    int index;
    QString from;
    QString to;
};
// The boxes whose text would differ after taking these fields and this number (as
// the Job# box holds it), the Job# box first.
QList<BoxChange> RelinkChanges(const CustomerBoxes& page, const CustomerRecord& fields, const QString& number);

// True when one of the changes empties or replaces a box that holds text (a Job#
// replaced included, the open job's own key "working" aside): the relink question
// then has No as its default, so that Enter keeps what was typed.
bool RelinkReplacesText(const QList<BoxChange>& changes);

// The question before a relink changes a page that holds data. source names the
// load-program job ("load job 12"); taken, when not empty, says whose number the new
// Job# is; linked: the job is linked whatever the answer.
QString RelinkQuestion(const QString& source, const QList<BoxChange>& changes, const QString& taken, bool linked);

} // namespace plenara
