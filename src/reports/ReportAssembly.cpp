/*
 * Builds the container report: its detail section stacks one growing sub-report per chosen report
 * and system, with a page break after each one except the last.
 */
#include "ReportAssembly.h"
#include "arBreakDowns.h"
#include "arSystemReport.h"

#include <vector>

namespace plenara {

using namespace report;

std::shared_ptr<arMainReport> AssembleReports(const ReportChoice& choice)
{
    auto container = std::make_shared<arMainReport>();
    // No cap on the number: a cap would drop pages without a word.
    std::vector<std::shared_ptr<Report>> subs;
    if (choice.systemSummaries)
        for (int node : choice.systems) {
            auto r = std::make_shared<arSystemReport>();
            r->RptNode = QString::number(node);
            subs.push_back(std::move(r));
        }
    if (choice.breakdowns)
        for (int node : choice.systems) {
            auto r = std::make_shared<arBreakDowns>();
            r->RptNode = QString::number(node);
            subs.push_back(std::move(r));
        }

    int top = 0;
    const int n = int(subs.size());
    // Sub-reports go in the order collected: every design-data page first, then every breakdown.
    for (int j = 0; j < n; ++j) {
        auto* s = container->Detail.add<Subreport>(QStringLiteral("SubRp") + QString::number(j));
        s->Top = top;
        s->Left = 0;
        s->Height = 10;
        s->object = subs[size_t(j)];
        s->width = container->PrintWidth;
        s->CanGrow = true;
        s->Visible = true;
        // Each sub-report starts 60 twips below the previous one's top, so tops run 0, 60, 120 and
        // each break sits at the next top. When a sub-report grows, the flattener pushes
        // everything below its designed bottom of Top + 10 down by the growth.
        top = s->Height + top + 50;
        if (j < n - 1)
            container->Detail.add<PageBreak>(QStringLiteral("PageBreak") + QString::number(j))->Top = top;
    }
    return container;
}

} // namespace plenara
