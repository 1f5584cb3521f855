/*
 * Builds and runs the saved-job search over custdata, turning the user's wildcard text into an
 * escaped LIKE pattern and choosing the search and sort column from SearchBy.
 */
#include "JobList.h"
#include "core/Database.h"

#include <QSqlQuery>

namespace plenara {

namespace {

QString columnOf(SearchBy by)
{
    // Customer, and any value not listed, searches and sorts by Name.
    switch (by) {
    case SearchBy::Job: return QStringLiteral("Job");
    case SearchBy::Consultant: return QStringLiteral("SalesConsultant");
    case SearchBy::Customer: break;
    }
    return QStringLiteral("Name");
}

} // namespace

QString LikePattern(const QString& text)
{
    // The pattern is wrapped in % on both sides; for example a*b_ becomes %a%b\_%.
    QString out = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out + QLatin1Char('%');
}

JobListQuery BuildJobListQuery(SearchBy by, const QString& text)
{
    const QString col = quoteId(columnOf(by));
    JobListQuery q;
    // The load program's database may not declare its columns without letter case,
    // so the statement says it.
    q.sql = QStringLiteral("SELECT Name, Job, SalesConsultant FROM custdata WHERE Job<>'working' COLLATE NOCASE");
    if (!text.isEmpty()) {
        // The backslashes LikePattern adds match this ESCAPE clause, so a literal % or _ in the
        // text matches only itself.
        q.sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(col);
        q.binds << LikePattern(text);
    }
    q.sql += QStringLiteral(" ORDER BY %1 COLLATE NOCASE").arg(col);
    return q;
}

std::vector<JobListRow> ReadJobList(Db& db, SearchBy by, const QString& text)
{
    const JobListQuery q = BuildJobListQuery(by, text);
    std::vector<JobListRow> out;
    for (const Row& r : db.rows(q.sql, q.binds))
        out.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

} // namespace plenara
