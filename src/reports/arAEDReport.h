#pragma once
// The exposure-diversity chart of one node of a load calculation: its hourly
// window cooling loads from hour 8 to hour 20 against their average and 1.3 and
// 1.5 times it, with a status sentence, a flag text and the excursion. No command
// makes this report; the hourly loads come from a provider given to it.
#include "Report.h"

#include <array>
#include <functional>

namespace plenara {

// Hourly loads in BTU per hour, index 0 for hour 8 up to index 12 for hour 20.
using HourlyLoads = std::array<double, 13>;
// Fills the loads of a node (its number as text); throws when it cannot.
using HourlyLoadProvider = std::function<void(const QString& node, HourlyLoads& loads)>;

struct AedStatus {
    double peak = 0;
    double average = 0;
    QString excursion; // "0 btuh", "850 btuh"
    QString flag;
    bool adequate = true;
};

// Peak over hours 8 to 20, average over hours 8 to 19 divided by 12; strict tests
// against 1.5 and 1.3 times the average.
AedStatus EvaluateAed(const HourlyLoads& loads);

class arAEDReport : public report::Report {
public:
    // Without a provider the start step ends in its failure handling, as the
    // load program's operation is not part of this program.
    explicit arAEDReport(HourlyLoadProvider provider = {});

    void ActiveReport_ReportStart() override;

    report::Chart* MSChart1;
    report::Label *Label5, *lblAEDStatus, *Label6, *lblAEDFlag, *Label7, *lblAEDExcursion, *Label4, *Label9;

private:
    HourlyLoadProvider m_provider;
};

} // namespace plenara
