/*
 * Builds a single-section exposure-diversity report with a title, a chart and status labels.
 * EvaluateAed takes the thirteen hourly loads and works out the peak, the average, an excursion
 * text, a flag text and whether exposure is adequate. The constructor creates the labels and the
 * chart, so it must run before ActiveReport_ReportStart. ActiveReport_ReportStart reads the header
 * texts and finds the tree node named by RptNode. It then asks the provider for the loads and
 * fills the chart rows and the status captions from EvaluateAed's result.
 */
#include "arAEDReport.h"
#include "ReportTexts.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Trap.h"
#include "sizing/DuctSize.h"

namespace plenara {

using namespace report;

namespace {

// Adds a named label to the section with its position, size and caption, and makes it bold on
// request.
Label* label(Section& s, const char* name, int left, int top, int width, int height, const char* caption,
             bool bold = false)
{
    Label* l = s.add<Label>(QString::fromLatin1(name));
    l->Left = left;
    l->Top = top;
    l->width = width;
    l->Height = height;
    l->Caption = QString::fromLatin1(caption);
    l->Font.bold = bold;
    return l;
}

} // namespace

AedStatus EvaluateAed(const HourlyLoads& loads)
{
    AedStatus s;
    double sum = 0;
    for (int hour = 8; hour <= 20; ++hour) {
        const double load = loads[size_t(hour - 8)];
        s.peak = std::max(s.peak, load);
        // Hour 20 counts toward the peak but not the sum, so the average is taken over the twelve
        // hours 8 to 19.
        if (hour <= 19)
            sum += load;
    }
    s.average = sum / 12;
    // The excursion is peak minus 1.3 times the average. For a peak of 3000 and an average of
    // 2000, it is 400; 3000 is not above 1.5×2000, so the second branch is taken.
    const QString excursion = ComputedText(RoundTo(s.peak - 1.3 * s.average, 0)) + QStringLiteral(" btuh");
    if (s.peak > 1.5 * s.average) {
        s.excursion = excursion;
        s.flag = QStringLiteral(
            "This application has glass areas that produce large cooling loads for part of the day. Variable air "
            "volume devices are required to overcome large spikes in solar load for one or more rooms. Install a "
            "zoned system or provide zone control (individual, motorized, thermostatically controlled dampers) for "
            "problem rooms. Single speed equipment may not be suitable for this application.");
        s.adequate = false;
    } else if (s.peak > 1.3 * s.average) {
        s.excursion = excursion;
        s.flag = QStringLiteral(
            "This application has glass areas that produce relatively large cooling loads for part of the day. "
            "Variable air volume devices may be required to overcome spikes in solar load for one or more rooms. A "
            "zoned system may be required, or some rooms may require zone control (provided by individual, "
            "motorized, thermostatically controlled dampers).");
        s.adequate = false;
    } else {
        // A peak at or below 1.3 times the average leaves adequate at its default of true.
        s.excursion = QStringLiteral("0 btuh");
        s.flag = QStringLiteral("No AED Flag.");
    }
    return s;
}

arAEDReport::arAEDReport(HourlyLoadProvider provider)
    : Report(QStringLiteral("arAEDReport")), m_provider(std::move(provider))
{
    Section& d = Detail;
    // The height leaves room for the lowest label, Label9, which ends at 9720.
    d.Height = 10080;
    Label4 = label(d, "Label4", 90, 90, 11340, 420, "Whole House Heat Loss/Gain System I", true);
    Label4->Font.size = 14;
    Label4->Alignment = Align::Center;
    MSChart1 = d.add<Chart>(QStringLiteral("MSChart1"));
    MSChart1->Left = 360;
    MSChart1->Top = 720;
    MSChart1->width = 10800;
    MSChart1->Height = 6480;
    Label5 = label(d, "Label5", 360, 7380, 1800, 270, "AED Status:", true);
    // The placeholder captions are replaced in ActiveReport_ReportStart.
    lblAEDStatus = label(d, "lblAEDStatus", 2250, 7380, 8910, 270, "SHOWMYSTATUSHERE");
    Label6 = label(d, "Label6", 360, 7740, 1800, 270, "AED Flag:", true);
    // This label is taller than the others so the long flag sentences have room for several lines.
    lblAEDFlag = label(d, "lblAEDFlag", 2250, 7740, 8910, 1080, "SHOWMYSTATUSHERE");
    Label7 = label(d, "Label7", 360, 8910, 1800, 270, "AED Excursion:", true);
    lblAEDExcursion = label(d, "lblAEDExcursion", 2250, 8910, 8910, 270, "SHOWMYSTATUSHERE");
    Label9 = label(d, "Label9", 360, 9450, 10800, 270, "Hours are listed in 24-hour format: 8 is 8am, 20 is 8pm.");
}

void arAEDReport::ActiveReport_ReportStart()
{
    TrapVoid(moduleName(), QStringLiteral("ReportStart()"), [this] {
        const ReportTexts t = CurrentReportTexts();
        Caption = ReportCaption(t.jobNumber, t.customerName);
        // Tree keys are "n" followed by the node number; a missing tree or node ends in error
        // 35601.
        const TreeNode* node = app().tree ? app().tree->find(QStringLiteral("n") + RptNode) : nullptr;
        if (!node)
            throw PlenaraError(35601, QStringLiteral("Element not found"), QStringLiteral("trvMain"));
        Label4->Caption = node->text();
        Label* status[] = {Label5, lblAEDStatus, Label6, lblAEDFlag, Label7, lblAEDExcursion};
        const QString tag = node->tag();
        const bool shown = tag == QLatin1String("system") || tag == QLatin1String("zone");
        // For other tags the status label keeps its placeholder, and the sentence appended later
        // stays hidden along with it.
        if (shown)
            lblAEDStatus->Caption = tag == QLatin1String("system") ? QStringLiteral("System") : QStringLiteral("Zone");
        for (Label* l : status)
            l->Visible = shown;
        const QString curve =
            tag == QLatin1String("trunk") ? QStringLiteral("Hourly Fenestration Load Curve") : QStringLiteral("AED Curve");

        // The provider is checked only after the title and the visibility have been set.
        if (!m_provider)
            throw PlenaraError(424, QStringLiteral("Object required"), QStringLiteral("AddAED"));
        // The loads are zero-initialised, so any hour the provider leaves unset counts as 0.
        HourlyLoads loads{};
        m_provider(RptNode, loads);

        Chart& c = *MSChart1;
        c.Title = QStringLiteral("AED Graph");
        c.XTitle = QStringLiteral("Hour");
        c.YTitle = QStringLiteral("BTU/Hr");
        c.XMin = 8;
        c.XMax = 20;
        c.XDivisions = 12;
        c.ShowLegend = true;
        // Each row gives one hour-and-value pair for each of these four series, in this order.
        c.SeriesNames = {curve, QStringLiteral("DAL"), QStringLiteral("1.3"), QStringLiteral("1.5")};
        const AedStatus s = EvaluateAed(loads);
        // The rows are cleared first, so a second start does not append another thirteen rows.
        c.Rows.clear();
        for (int hour = 8; hour <= 20; ++hour) {
            const QString h = QString::number(hour);
            c.Rows.push_back({h, NumText(loads[size_t(hour - 8)]), h, ComputedText(s.average), h,
                              ComputedText(1.3 * s.average), h, ComputedText(1.5 * s.average)});
        }
        lblAEDExcursion->Caption = s.excursion;
        lblAEDFlag->Caption = s.flag;
        lblAEDStatus->Caption += s.adequate ? QStringLiteral(" has Adequate Exposure Diversity.")
                                            : QStringLiteral(" does NOT have Adequate Exposure Diversity.");
    });
}

} // namespace plenara
