/*
 * Builds and fills one system's design-data page. Fixed column constants and small helpers place
 * every label in the Detail section. ActiveReport_ReportStart resolves RptNode in the tree, reads
 * the node's working row and copies each column into its label. The supply and return TEL are
 * summed here, and FrictionRateText decides whether FR prints. Labels whose data is missing keep
 * the "0" the constructor gave them.
 */
#include "arSystemReport.h"
#include "ReportTexts.h"
#include "ReportValues.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "core/BusyCursor.h"
#include "sizing/DuctSize.h"
#include "sizing/SizingChain.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace plenara {

using namespace report;

namespace {

const QColor Blue(0, 0, 255);

// Columns of the page.
constexpr int CaptionLeft = 90, CaptionWidth = 4410;
// Each column starts 90 after the one before ends. For example, 90 + 4410 = 4500, and 4500 + 90
// gives 4590; likewise 4590 + 1080 + 90 gives 5760. The right values end at 10890.
constexpr int ValueLeft = 4590, ValueWidth = 1080;
constexpr int RightCaptionLeft = 5760, RightCaptionWidth = 3960;
constexpr int RightValueLeft = 9810, RightValueWidth = 1080;
constexpr int RowHeight = 270;

Label* label(Section& s, const QString& name, int left, int top, int width, int height, double size, Align a,
             const QString& caption)
{
    Label* l = s.add<Label>(name);
    l->Left = left;
    l->Top = top;
    l->width = width;
    l->Height = height;
    l->Alignment = a;
    l->Font.size = size;
    l->Font.bold = true;
    l->ForeColor = Blue;
    l->Caption = caption;
    return l;
}

Label* heading(Section& s, const char* name, int top, const char* text)
{
    return label(s, QString::fromLatin1(name), CaptionLeft, top, 8000, 330, 11.5, Align::Left, QString::fromUtf8(text));
}

// Captions are right-aligned so that their text ends next to the value column. right selects the
// right-hand caption and value pair.
Label* caption(Section& s, const char* name, int top, const char* text, bool right = false, double size = 10)
{
    return label(s, QString::fromLatin1(name), right ? RightCaptionLeft : CaptionLeft, top,
                 right ? RightCaptionWidth : CaptionWidth, RowHeight, size, Align::Right, QString::fromUtf8(text));
}

// Values start as "0" and keep it when ActiveReport_ReportStart returns before filling them.
Label* value(Section& s, const QString& name, int top, bool right = false)
{
    return label(s, name, right ? RightValueLeft : ValueLeft, top, right ? RightValueWidth : ValueWidth, RowHeight, 10,
                 Align::Center, QStringLiteral("0"));
}

} // namespace

QString FrictionRateText(const QVariant& fr, const QVariant& asp, double tel)
{
    // Decided as the page and the sizing decide it, from the ASP and TEL the page prints.
    const qint64 wholeTel = std::isfinite(tel) ? qint64(RoundHalfEven(std::clamp(tel, -1e15, 1e15))) : 0;
    if (IsEmptyValue(fr) || FrictionRateOf(StoredText(asp), wholeTel).none)
        return {};
    // Only reached when FR has a value and FrictionRateOf, given this ASP text and the whole TEL,
    // does not report none.
    return DecimalQuotient(StoredText(fr), 0, 1, 3);
}

arSystemReport::arSystemReport() : Report(QStringLiteral("arSystemReport"))
{
    Section& d = Detail;
    // The footnote at 10440 is four rows tall, so it ends at 11520, inside this height.
    d.Height = 11745;
    Label4 = label(d, QStringLiteral("Label4"), 1170, 90, 9180, 450, 14, Align::Center,
                   QStringLiteral("Residential Duct Design"));
    Label4->Font.underline = true;
    Label4->Border = true;

    heading(d, "Label6", 810, "Manufacturer's Blower Data:");
    caption(d, "Label7", 1170, "External static pressure (ESP)");
    lblESP = value(d, QStringLiteral("lblESP"), 1170);
    caption(d, "Label10", 1170, "CFM", true);
    lblCFM = value(d, QStringLiteral("lblCFM"), 1170, true);

    heading(d, "Label151", 1620, "Component Pressure Losses for (CPL) Cooling:");
    struct Loss { const char* leftName; const char* left; const char* rightName; const char* right; };
    const Loss losses[] = {
        {"Label11", "Direct Expansion Refrigerant Coil", "Label121", "Electronic Filter"},
        {"Label12", "Electric Resisitance Heating Coil", "Label94", "Humidifier"},
        {"Label14", "Hot Water Coil", "Label117", "Supply Outlet"},
        {"Label13", "Heat Exchanger", "Label91", "Return Grille"},
        {"Label40", "Low Efficiency Filter", "Label15", "Balancing Damper"},
        {"Label39", "High or Mid-Efficiency Filter", "Label97", "UV Light or other Device"},
    };
    lbl[0] = nullptr;
    // The six rows sit at 1980, 2280 … 3480. Left values fill lbl1 to lbl6 and right values lbl8
    // to lbl13, which leaves lbl7 for the total. The sixth right caption uses a 9.75 font.
    for (int i = 0; i < 6; ++i) {
        const int top = 1980 + i * 300;
        caption(d, losses[i].leftName, top, losses[i].left);
        lbl[i + 1] = value(d, QStringLiteral("lbl%1").arg(i + 1), top);
        caption(d, losses[i].rightName, top, losses[i].right, true, i == 5 ? 9.75 : 10);
        lbl[i + 8] = value(d, QStringLiteral("lbl%1").arg(i + 8), top, true);
    }
    caption(d, "Label17", 3840, "Total Component Losses (CPL)");
    lbl[7] = value(d, QStringLiteral("lbl7"), 3840);
    Line4 = d.add<Line>(QStringLiteral("Line4"));
    Line4->X1 = ValueLeft;
    Line4->X2 = ValueLeft + ValueWidth;
    // The line lies on the top edge of lbl7, across the value column, above the total.
    Line4->Y1 = Line4->Y2 = 3840;

    heading(d, "Label152", 4320, "Available Static Pressure (ASP)");
    caption(d, "Label153", 4680, "ASP = ESP - CPL");
    lbl[14] = value(d, QStringLiteral("lbl14"), 4680);

    heading(d, "Label155", 5160, "Total Effective Length (TEL)");
    caption(d, "Label156", 5520, "TEL = Supply Side TEL + Return Side TEL");
    lbl[15] = value(d, QStringLiteral("lbl15"), 5520);
    // These four labels fit to the right of lbl15. Their spans are 5670–7830, 7830–8730,
    // 8730–10890 and 10890–11520, narrower than the standard value column.
    label(d, QStringLiteral("Label160"), 5670, 5520, 2160, RowHeight, 10, Align::Right, QStringLiteral("Supply Side TEL = "));
    lbl[16] = label(d, QStringLiteral("lbl16"), 7830, 5520, 900, RowHeight, 10, Align::Center, QStringLiteral("0"));
    label(d, QStringLiteral("Label161"), 8730, 5520, 2160, RowHeight, 10, Align::Right, QStringLiteral("Return Side TEL = "));
    lbl[17] = label(d, QStringLiteral("lbl17"), 10890, 5520, 630, RowHeight, 10, Align::Center, QStringLiteral("0"));

    heading(d, "Label158", 6000, "Friction Rate Design Value (FR)");
    caption(d, "Label159", 6360, "FR = ASP * 100 / TEL");
    lbl[18] = value(d, QStringLiteral("lbl18"), 6360);
    // Three rows tall and as wide as the footnote, starting under the FR row. Its caption is empty
    // until ActiveReport_ReportStart sets it.
    lblFRWhy = label(d, QStringLiteral("lblFRWhy"), CaptionLeft, 6720, 11340, 3 * RowHeight, 10, Align::Left, QString());

    Label68 = label(d, QStringLiteral("Label68"), 90, 10440, 11340, 4 * RowHeight, 10, Align::Center,
                    QStringLiteral("*Calculations are based on the ACCA Manual D procedures. All computed calculations "
                                   "are estimates based on inputted values. Calculations are applicable for residential "
                                   "systems only. System designer should have sufficient knowledge of using ACCA "
                                   "Manual D as well as proper installation practices."));
}

void arSystemReport::ActiveReport_ReportStart()
{
    TrapVoid(moduleName(), QStringLiteral("ReportStart()"), [this] {
        std::optional<WaitCursor> wait(std::in_place); // back to the default on every way out
        const ReportTexts t = CurrentReportTexts();
        Caption = ReportCaption(t.jobNumber, t.customerName);
        // Without a node the page only shows a message and closes. The cursor is restored first,
        // so the message does not appear under the wait cursor.
        if (RptNode.isEmpty()) {
            wait.reset();
            Message(QStringLiteral("Please select a system or an item in a system to view this report."),
                    Icon::Information);
            Close();
            return;
        }
        // A missing tree or node throws. The title is set only once the node is found.
        const TreeNode* node = app().tree ? app().tree->find(QStringLiteral("n") + RptNode) : nullptr;
        if (!node)
            throw PlenaraError(35601, QStringLiteral("Element not found"), QStringLiteral("trvMain"));
        Label4->Caption = node->text() + QStringLiteral(" Design Data");

        bool isNumber = false;
        const int number = RptNode.toInt(&isNumber);
        // A key that is not a number, or that has no working row, leaves the page titled but every
        // value at "0".
        if (!isNumber)
            return;
        const Row r = app().JobDB.first(QStringLiteral("SELECT * FROM nodes WHERE Job='working' AND Node=?"), {number});
        if (r.isEmpty())
            return;
        auto v = [&r](const char* column) { return r.value(QString::fromLatin1(column)); };
        lblESP->Caption = StoredText(v("ESP"));
        lblCFM->Caption = StoredText(v("CFM"));
        // sp5 to sp10 go to the left column (lbl1 to lbl6), and sp11 to sp16 go to the right
        // column (lbl8 to lbl13).
        const char* losses[] = {"sp5", "sp6", "sp7", "sp8", "sp9", "sp10"};
        for (int i = 0; i < 6; ++i)
            lbl[i + 1]->Caption = StoredText(v(losses[i]));
        lbl[7]->Caption = StoredText(v("CPL"));
        const char* right[] = {"sp11", "sp12", "sp13", "sp14", "sp15", "sp16"};
        for (int i = 0; i < 6; ++i)
            lbl[i + 8]->Caption = StoredText(v(right[i]));
        lbl[14]->Caption = StoredText(v("ASP"));
        // An empty side counts 0 in the sum and prints empty on its own label.
        const double tel = LeadingNumber(v("TotalSATEL")) + LeadingNumber(v("TotalRATEL"));
        lbl[15]->Caption = ComputedText(tel);
        lbl[16]->Caption = StoredText(v("TotalSATEL"));
        lbl[17]->Caption = StoredText(v("TotalRATEL"));
        // The FR the ducts were sized with: where it is none, the page says why.
        lbl[18]->Caption = FrictionRateText(v("FR"), v("ASP"), tel);
        // Uses the same "n" key form as the tree lookup.
        lblFRWhy->Caption = NoFrictionRateLine(QStringLiteral("n") + RptNode);
    });
}

} // namespace plenara
