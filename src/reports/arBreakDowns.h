#pragma once
// One system's breakdown: every item of its tree, depth first with each item's
// children in name order, indented four blanks a level; the name on one line and
// its TEL, airflow and duct sizes on the next.
#include "Report.h"

#include <QHash>
#include <QVariant>
#include <memory>

namespace plenara {

class arBreakDowns : public report::Report {
public:
    arBreakDowns();
    ~arBreakDowns() override;

    void ActiveReport_ReportStart() override;

    // Adds the entry of the item and those of its subtree; startPos is the top of
    // the item's entry on entry and the next free top on return. A node met twice
    // or a walk deeper than the job has rows stops the walk with an error; the
    // entries built so far stay.
    void AddDetail(int node, int& startPos, const QString& prefix);

    report::Label* Label4;
    report::Label *lblItemName, *lblTotalClg, *lblSensClg, *lblSensHtg, *lblnetarea, *lblclghtm, *lblhtghtm;
    report::Line* Line3;

    struct JobRows;

private:
    void addEntry(const QVariantList* row, int top, const QString& prefix);
    const JobRows& rows(int top);

    std::unique_ptr<JobRows> m_rows;
    int m_entries = 0;
};

} // namespace plenara
