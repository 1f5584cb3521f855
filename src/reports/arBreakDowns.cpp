#include "arBreakDowns.h"
#include "ReportTexts.h"
#include "ReportValues.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Trap.h"
#include "core/BusyCursor.h"

#include <QSet>
#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>
#include <unordered_map>
#include <vector>

namespace plenara {

using namespace report;

namespace {

enum Col { cNode, cParent, cTag, cName, cPrefix, cTotaltel, cCFM, cDuctDia, cVelocity, cDiaNew, cWidth, cLength };

// The items the breakdown leaves out, with everything below them.
bool leftOut(const QString& tag)
{
    return tag.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 ||
           tag.compare(QLatin1String("vent"), Qt::CaseInsensitive) == 0 ||
           tag.compare(QLatin1String("duct"), Qt::CaseInsensitive) == 0;
}

Label* head(Section& s, const char* name, const char* text, int left, int top, int width, int height)
{
    Label* l = s.add<Label>(QString::fromLatin1(name));
    l->Caption = QString::fromLatin1(text);
    l->Left = left;
    l->Top = top;
    l->width = width;
    l->Height = height;
    l->Font.size = 9.75;
    l->Alignment = Align::Center;
    return l;
}

} // namespace

// The rows the walk reads, by node number and children by parent, in name order
// (the column's own collation), read with one statement.
struct arBreakDowns::JobRows {
    std::unordered_map<int, QVariantList> byNode;
    std::unordered_map<int, std::vector<int>> children;
    int count = 0;
};

arBreakDowns::arBreakDowns() : Report(QStringLiteral("arBreakDowns"))
{
    Section& d = Detail;
    d.Height = 2595;
    Label4 = head(d, "Label4", "", 1170, 90, 8640, 360);
    Label4->Font.size = 14;
    Label4->Font.bold = true;
    Label4->Font.underline = true;
    Label4->ForeColor = QColor(0, 0, 255);
    Label4->Border = true;
    lblItemName = head(d, "lblItemName", "Item Name", 90, 540, 6660, 270);
    lblItemName->Alignment = Align::Left;
    lblTotalClg = head(d, "lblTotalClg", "", 2520, 1260, 1080, 270);
    lblTotalClg->Visible = false;
    lblSensClg = head(d, "lblSensClg", "CFM", 3690, 1260, 1260, 270);
    lblSensHtg = head(d, "lblSensHtg", "Duct Dia.", 5040, 1260, 1170, 270);
    lblnetarea = head(d, "lblnetarea", "Velocity", 6300, 1260, 1260, 270);
    lblclghtm = head(d, "lblclghtm", "Final Duct Dia.", 7650, 1260, 1620, 270);
    lblhtghtm = head(d, "lblhtghtm", "Duct Height x Width", 9360, 1260, 2070, 270);
    Line3 = d.add<Line>(QStringLiteral("Line3"));
    Line3->X1 = 90;
    Line3->Y1 = 1620;
    Line3->X2 = 11430;
    Line3->Y2 = 1620;
}

arBreakDowns::~arBreakDowns() = default;

const arBreakDowns::JobRows& arBreakDowns::rows(int top)
{
    if (m_rows)
        return *m_rows;
    // The rows of the item's subtree only, the left-out kinds with all below them
    // excluded; UNION keeps a node once, so a malformed chain of parents ends too.
    QSqlQuery q(app().JobDB.handle());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral(
        "WITH RECURSIVE sub(Node) AS (SELECT ? UNION SELECT n.Node FROM nodes n JOIN sub s ON n.Parent = s.Node "
        "WHERE n.Job='working' AND n.Tag NOT IN ('inf','vent','duct')) "
        "SELECT Node, Parent, Tag, Name, nameprefix, totaltel, CFM, DuctDia, Velocity, ductdianew, DuctWidth, "
        "ductlength FROM nodes WHERE Job='working' AND Node IN (SELECT Node FROM sub) ORDER BY Name");
    if (!q.prepare(sql))
        RaiseSqlError(q.lastError(), sql);
    q.addBindValue(top);
    if (!q.exec())
        RaiseSqlError(q.lastError(), sql);
    // Kept only when read whole: a read that failed half-way must not pass for the job.
    auto rows = std::make_unique<JobRows>();
    while (q.next()) {
        QVariantList r;
        r.reserve(12);
        for (int i = 0; i < 12; ++i)
            r << q.value(i);
        const int node = r[cNode].toInt();
        ++rows->count;
        if (!r[cParent].isNull() && !leftOut(r[cTag].toString()))
            rows->children[r[cParent].toInt()].push_back(node);
        rows->byNode.emplace(node, std::move(r)); // the first in name order wins
    }
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError(), sql);
    m_rows = std::move(rows);
    return *m_rows;
}

void arBreakDowns::ActiveReport_ReportStart()
{
    TrapVoid(moduleName(), QStringLiteral("ReportStart()"), [this] {
        WaitCursor wait;
        const ReportTexts t = CurrentReportTexts();
        Caption = ReportCaption(t.jobNumber, t.customerName);
        const TreeNode* node = app().tree ? app().tree->find(QStringLiteral("n") + RptNode) : nullptr;
        if (!node)
            throw PlenaraError(35601, QStringLiteral("Element not found"), QStringLiteral("trvMain"));
        Label4->Caption = node->text() + QStringLiteral(" Breakdown");
        int startPos = 1140;
        AddDetail(ToInt16(LeadingNumber(RptNode)), startPos, QString());
    });
}

void arBreakDowns::addEntry(const QVariantList* row, int top, const QString& prefix)
{
    const int group = ++m_entries;
    const int valueTop = top + lblItemName->Height;
    auto add = [&](const char* name, int left, int width, int t, Align a) {
        Label* l = Detail.add<Label>(QString::fromLatin1(name));
        l->Left = left;
        l->Top = t;
        l->width = width;
        l->Height = lblItemName->Height;
        l->Alignment = a;
        l->Font = lblItemName->Font;
        l->KeepGroup = group;
        return l;
    };
    // An entry beside the column heads (the system's own) ends where the first head
    // it meets begins, so that a long name never runs into a head.
    int nameWidth = lblItemName->width;
    for (const Label* h : {lblSensClg, lblSensHtg, lblnetarea, lblclghtm, lblhtghtm})
        if (h->Visible && h->Top < top + lblItemName->Height && top < h->Top + h->Height && h->Left > 90)
            nameWidth = std::min(nameWidth, h->Left - 90 - 90);
    Label* name = add("EntryName", 90, nameWidth, top, Align::Left);
    Label* tel = add("EntryTEL", 2520, lblTotalClg->width, valueTop, Align::Center);
    Label* cfm = add("EntryCFM", 3750, lblSensClg->width, valueTop, Align::Center);
    Label* dia = add("EntryDuctDia", 4965, lblSensHtg->width, valueTop, Align::Center);
    Label* vel = add("EntryVelocity", 6370, lblnetarea->width, valueTop, Align::Center);
    Label* diaNew = add("EntryFinalDia", 7850, lblclghtm->width, valueTop, Align::Center);
    Label* rect = add("EntrySize", 9650, lblhtghtm->width, valueTop, Align::Center);
    Line* sep = Detail.add<Line>(QStringLiteral("EntryLine"));
    sep->X1 = 90;
    sep->X2 = 11430;
    sep->Y1 = sep->Y2 = top;
    sep->LineStyle = linestyle::Dot;
    sep->LineColor = QColor(192, 192, 192);
    sep->KeepGroup = group;
    if (!row)
        return;

    const QVariantList& r = *row;
    const QString itemPrefix = StoredText(r[cPrefix]);
    name->Caption = itemPrefix.isEmpty() ? prefix + StoredText(r[cName])
                                         : prefix + itemPrefix + QLatin1Char(' ') + StoredText(r[cName]);
    const bool system = r[cTag].toString() == QLatin1String("system");
    if (!system && !IsEmptyValue(r[cTotaltel]))
        tel->Caption = QStringLiteral("TEL = ") + StoredText(r[cTotaltel]);
    if (!system && !IsEmptyValue(r[cCFM]))
        cfm->Caption = StoredText(r[cCFM]);
    // A size of 0 is none, and so are the values of a duct without a round size:
    // printed, "0" or "12 x 0" would read as a size.
    auto size = [](const QVariant& v) { return LeadingNumber(v) > 0 ? StoredText(v) : QString(); };
    if (!size(r[cDuctDia]).isEmpty()) {
        dia->Caption = size(r[cDuctDia]);
        vel->Caption = size(r[cVelocity]);
        diaNew->Caption = size(r[cDiaNew]);
        if (!size(r[cWidth]).isEmpty() && !size(r[cLength]).isEmpty())
            rect->Caption = StoredText(r[cWidth]) + QStringLiteral(" x ") + StoredText(r[cLength]);
    }
}

void arBreakDowns::AddDetail(int node, int& startPos, const QString& prefix)
{
    const JobRows& job = rows(node);
    // The walk keeps its own stack: a deep job must not run the program's out.
    struct Step { int node; int depth; };
    std::vector<Step> stack{{node, 0}};
    QSet<int> met;
    const int depthBound = job.count + 1;
    // The section grows to what was built, also when the walk stops on a fault.
    struct Grow {
        Section& s; int& pos; int extra;
        ~Grow() { s.Height = std::max(s.Height, pos + extra); }
    } grow{Detail, startPos, lblItemName->Height + 30};

    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (met.contains(step.node) || step.depth > depthBound)
            throw PlenaraError(err::MalformedJob,
                               QStringLiteral("Invalid node - possible malformed job.\r\nNode %1 is met twice in the "
                                              "breakdown of the system.")
                                   .arg(step.node),
                               QStringLiteral("arBreakDowns"));
        met.insert(step.node);
        const QString indent = prefix + QString(step.depth * 4, QLatin1Char(' '));
        const auto row = job.byNode.find(step.node);
        addEntry(row == job.byNode.end() ? nullptr : &row->second, startPos, indent);
        startPos += lblItemName->Height + lblItemName->Height;
        const auto kids = job.children.find(step.node);
        if (kids == job.children.end())
            continue;
        // Pushed last child first, so the first in name order comes out next.
        for (auto it = kids->second.rbegin(); it != kids->second.rend(); ++it)
            stack.push_back({*it, step.depth + 1});
    }
}

} // namespace plenara
