// Laying out the reports of a whole job and writing them to PDF: the page frame
// with a design-data page and a breakdown per system. The cost must grow about
// linearly with the job: a job ten times larger may take at most 12 times as long,
// and the whole run (reading the job, the layouts, the engine, the PDF) may take at
// most 2 times as long as drawing the same texts and lines straight onto a
// QPdfWriter. The program prints the ratios.
//
// The jobs are generated: systems of a main trunk, two branch trunks, supply
// runouts and a return trunk with return runouts, 100 ducts a system; 2,000
// ducts against 20,000 (ten times the systems, or ten times the ducts a system).
#include "core/DesignTree.h"
#include "reports/ReportAssembly.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportRun.h"
#include "reports/ReportTexts.h"
#include "support/BenchHarness.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <string>

using namespace plenara;
using namespace plenara::report;

namespace {

// ducts counts every duct of one system, trunks included. name() gives labels such as "20x100".
struct Shape {
    int systems;
    int ducts; // per system
    std::string name() const { return std::to_string(systems) + "x" + std::to_string(ducts); }
};

// Every run overwrites the same file.
QString pdfPath;
DesignTree* tree = nullptr;
// The system node numbers of the current job, handed to the report choice.
QList<int> systems;
// Starts at {0, 0} so that the first makeJob call always builds.
Shape currentShape{0, 0};

// Rebuilds only when the shape changes; benchmarks that follow one another on the same shape reuse
// the job and its tree.
void makeJob(const Shape& shape)
{
    if (currentShape.systems == shape.systems && currentShape.ducts == shape.ducts)
        return;
    Db& db = app().JobDB;
    // The tree and the 'working' rows are both cleared, so nothing of the previous shape is left.
    tree->clear();
    systems.clear();
    TreeNode* root = tree->add(nullptr, QStringLiteral("n0"), QStringLiteral("Job"));
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM nodes WHERE Job='working'"));
    const QString insert = QStringLiteral(
        "INSERT INTO nodes (Job, Node, Parent, Tag, Name, nameprefix, CFM, totaltel, DuctDia, Velocity, ductdianew, "
        "DuctWidth, ductlength, ESP, CPL, ASP, TotalSATEL, TotalRATEL, FR) "
        "VALUES ('working',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QVariant none;
    // Each value is derived from the node number; for example, node 5 gives totaltel 45.0, DuctDia
    // "11" and Velocity "505".
    auto duct = [&](int node, int parent, const char* tag, const QString& name, const QString& prefix, int cfm) {
        db.exec(insert, {node, parent, QString::fromLatin1(tag), name, prefix, QString::number(cfm), 40.0 + node % 90,
                         QString::number(6 + node % 8), QString::number(500 + node % 400), QString::number(7 + node % 8),
                         QString::number(8), QString::number(6 + node % 10), none, none, none, none, none, none});
    };
    db.exec(insert, {0, none, QStringLiteral("load"), QStringLiteral("Job"), none, none, none, none, none, none, none,
                     none, none, none, none, none, none, none});
    int node = 1;
    for (int s = 0; s < shape.systems; ++s) {
        const int system = node++;
        const QString name = QStringLiteral("System %1").arg(s, 4, 10, QLatin1Char('0'));
        db.exec(insert, {system, 0, QStringLiteral("system"), name, none, QStringLiteral("1600"), none, none, none, none,
                         none, none, QStringLiteral("0.8"), QStringLiteral("0.3"), QStringLiteral("0.5"), 250.0, 150.0,
                         QStringLiteral("0.125")});
        // Only the root and the systems go into the tree; the ducts exist only as rows.
        tree->setTag(tree->add(root, QStringLiteral("n%1").arg(system), name), QStringLiteral("system"));
        systems << system;
        const int main = node++;
        duct(main, system, "trunk", QStringLiteral("Main ST- 01"), QString(), 1600);
        // A braced initializer evaluates left to right, so the two branches get consecutive
        // numbers.
        const int branches[2] = {node++, node++};
        for (int b = 0; b < 2; ++b)
            duct(branches[b], main, "trunk", QStringLiteral("Branch ST- 0%1").arg(b + 2), QString(), 600);
        // For 100 ducts a system this gives 20 return runouts and 100 − 4 − 20 = 76 supply
        // runouts; with the main trunk, two branches and the return trunk that makes 100. For
        // 1,000 it gives 200 and 796.
        const int returns = std::max(1, shape.ducts / 5);
        const int runouts = shape.ducts - 4 - returns;
        // r % 3 spreads the runouts evenly over the main trunk and the two branches.
        for (int r = 0; r < runouts; ++r)
            duct(node++, r % 3 == 0 ? main : branches[r % 3 - 1], "runout", QStringLiteral("Room %1").arg(r + 1),
                 QStringLiteral("SR-%1").arg(r + 1, 2, 10, QLatin1Char('0')), 60 + (r * 13) % 120);
        const int ret = node++;
        duct(ret, system, "returntnk", QStringLiteral("Return RT- 01"), QString(), 1600);
        for (int r = 0; r < returns; ++r)
            duct(node++, ret, "ReturnRout", QStringLiteral("Grille %1").arg(r + 1),
                 QStringLiteral("RR-%1").arg(r + 1, 2, 10, QLatin1Char('0')), 150 + (r * 17) % 100);
    }
    tx.commit();
    currentShape = shape;
}

// Every system of the current job is selected.
Document layOutJob()
{
    ReportChoice choice;
    choice.systems = systems;
    return LayOut(AssembleReports(choice));
}

// The floor: the same texts, lines and frames drawn straight onto a PDF writer.
void drawStraight(const Document& d)
{
    QPdfWriter writer(pdfPath);
    // Letter with no margins, at 1,200 device pixels per inch.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                                     QPageLayout::Point));
    QPainter p(&writer);
    std::vector<QFont> fonts;
    for (const ReportFont& f : d.fonts) {
        QFont q(f.family);
        // Layout coordinates are scaled by 1200/1440 below, so 1,440 units make one inch. A size
        // of 10 becomes 200 units, which is 10/72 inch.
        q.setPixelSize(int(std::lround(f.size * 20)));
        q.setBold(f.bold);
        q.setUnderline(f.underline);
        fonts.push_back(q);
    }
    for (int i = 0; i < d.pageCount(); ++i) {
        // A new page is started before every page except the first.
        if (i)
            writer.newPage();
        // The scale is set per page and undone by restore, so it never compounds across pages.
        p.save();
        p.scale(1200.0 / 1440, 1200.0 / 1440);
        // Starting at −1 forces a setFont on the first text; after that the font is changed only
        // when the index changes.
        int font = -1;
        for (const PageItem& it : d.pages[size_t(i)].items) {
            if (it.kind == ItemKind::Text) {
                if (it.text.isEmpty())
                    continue;
                if (it.font != font)
                    p.setFont(fonts[size_t(font = it.font)]);
                p.setPen(QColor::fromRgba(it.color));
                p.drawText(it.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, it.text);
            } else if (it.kind == ItemKind::Line) {
                // The pen is 15 layout units wide; every style other than Dot is drawn solid.
                p.setPen(QPen(QColor::fromRgba(it.color), 15, it.lineStyle == linestyle::Dot ? Qt::DotLine : Qt::SolidLine));
                p.drawLine(it.line);
            } else {
                p.setPen(QPen(QColor::fromRgba(it.color), 15));
                p.drawRect(it.rect);
            }
        }
        p.restore();
    }
}

void BM_ReportsToPdf(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    int pages = 0;
    for (auto _ : state) {
        // Laying out is inside the timed loop here, while BM_DrawStraight lays out once before its
        // loop.
        const Document d = layOutJob();
        pages = d.pageCount();
        if (!WritePdf(d, pdfPath))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["pages"] = pages;
}

void BM_DrawStraight(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    const Document d = layOutJob();
    for (auto _ : state)
        drawStraight(d);
    state.counters["pages"] = d.pageCount();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is always forced here, even if a platform is already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    QTemporaryDir dir;
    UseBenchDataFolder(dir.path());
    OpenBenchDatabase(app().JobDB, DbFile::Job);
    DesignTree designTree;
    tree = &designTree;
    app().tree = tree;
    pdfPath = dir.filePath(QStringLiteral("job.pdf"));
    ReportTexts texts;
    texts.companyName = QStringLiteral("Cool & Warm Air");
    texts.companyAddress = QStringLiteral("12 Elm St");
    texts.customerName = QStringLiteral("Smith");
    texts.jobNumber = QStringLiteral("1234");
    // The texts are captured by value, so the source keeps returning them after this local goes
    // out of scope.
    SetReportTextSource([texts] { return texts; });

    // 2,000 ducts against two ways of reaching 20,000: ten times the systems, or ten times the
    // ducts per system.
    const Shape small{20, 100}, larger{200, 100}, deeper{20, 1000};
    for (const Shape& s : {small, larger, deeper}) {
        Repeated(benchmark::RegisterBenchmark(("ReportsToPdf/" + s.name()).c_str(), BM_ReportsToPdf, s), 3);
        Repeated(benchmark::RegisterBenchmark(("DrawStraight/" + s.name()).c_str(), BM_DrawStraight, s), 3);
    }
    MedianCollector collector(62);
    RunBenchmarks(argc, argv, collector);
    collector.ratio("larger job / 2,000 ducts (200x100 / 20x100)", "ReportsToPdf/" + larger.name(),
                    "ReportsToPdf/" + small.name(), 12);
    collector.ratio("larger systems / 2,000 ducts (20x1000 / 20x100)", "ReportsToPdf/" + deeper.name(),
                    "ReportsToPdf/" + small.name(), 12);
    collector.ratio("whole run / drawing straight (20x100)", "ReportsToPdf/" + small.name(),
                    "DrawStraight/" + small.name(), 2);
    collector.ratio("whole run / drawing straight (200x100)", "ReportsToPdf/" + larger.name(),
                    "DrawStraight/" + larger.name(), 2);
    // The text source and the tree pointer are cleared before designTree, a local of main, is
    // destroyed.
    SetReportTextSource({});
    app().tree = nullptr;
    ResetAppState();
    return 0;
}
