#pragma once
// The link of the open job to a job of the load program, and what the customer
// import reads of that program's job database (custdata, read only).
#include "CustomerRow.h"
#include "core/OpenDb.h"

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

} // namespace plenara
