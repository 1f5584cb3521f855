#pragma once
// The list of saved jobs that the customer import and the open-job dialog show:
// the custdata rows whose Job is not 'working', searched by customer, job number or
// sales consultant and ordered by that column. One query builder for both lists.
#include <QString>
#include <QVariantList>
#include <vector>

namespace plenara {

class Db;

enum class SearchBy { Customer = 0, Job = 1, Consultant = 2 };

struct JobListRow {
    QString customer;   // Name
    QString job;        // Job
    QString consultant; // SalesConsultant
};

// The LIKE pattern of a search text: the text anywhere in the column, letter case
// ignored. "*" stands for any run of characters and "?" for any one; "%", "_" and
// the escape character "\" stand only for themselves.
QString LikePattern(const QString& text);

struct JobListQuery {
    QString sql;
    QVariantList binds;
};
// The statement of a search (an empty text lists every saved job).
JobListQuery BuildJobListQuery(SearchBy by, const QString& text);

// Runs the statement and reads every row; a Null column reads as empty text.
// Failures pass on.
std::vector<JobListRow> ReadJobList(Db& db, SearchBy by, const QString& text);

} // namespace plenara
