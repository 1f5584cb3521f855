// Opening a saved job into the design tree against reading that job's rows, on a
// data folder holding 200 saved jobs of 2,000 nodes. Target: the open takes at most
// five times as long as the read.
#include "core/Editor.h"
#include "core/DesignTree.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "support/BenchHarness.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QApplication>
#include <QTemporaryDir>
#include <string>

using namespace plenara;

namespace {

// writeWorkingJob writes node 0 as the root, then 10 systems of 10 trunks (nodes 1–110), then
// runouts up to node 1999, so there are 2,000 rows in all.
constexpr int JobNodes = 2000;
constexpr int SavedJobs = 200;
// Matches the name CopyJob gives copy j = 100 ("J%1" padded to three digits).
const QString OpenedJob = QStringLiteral("J100");

// The customer editor is all that opening a job shows; nothing else is needed here.
class QuietEditor : public Editor {
public:
    QString formName() const override { return QStringLiteral("frmCustInfo"); }
};

// Returns an editor only for "frmCustInfo" and null for any other form. The reload and focus calls
// do nothing, and the job number is simply stored and returned.
class QuietHost : public EditorHost {
public:
    Editor* activeEditor() override { return active; }
    Editor* editor(const QString& form) override { return form == QLatin1String("frmCustInfo") ? &cust : nullptr; }
    void showEditor(Editor* e) override { active = e; }
    void reloadEditors() override {}
    void reloadNodeEditors() override {}
    QString jobNumber() const override { return job; }
    void setJobNumber(const QString& n) override { job = n; }
    void focusJobNumber() override {}
    QuietEditor cust;
    Editor* active = nullptr;
    QString job;
};

// A job like a large house: systems under the root, trunks under the systems,
// runouts under the trunks, with names, prefixes and sizing values filled in.
void writeWorkingJob(Db& db)
{
    Transaction tx(db);
    const QString sql = QStringLiteral(
        "INSERT INTO nodes (Job, Node, Parent, Tag, Name, nameprefix, roomnum, ductposition, Expanded, unsaved, CFM, "
        "DuctDia, Velocity, ftgtel, Length, pipeTEL, PipePosTEL, totaltel, roomloads) "
        "VALUES ('working', ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The root is node 0 with no Parent; every system row names it as parent.
    db.exec(QStringLiteral("INSERT INTO nodes (Job, Node, Tag, Name, Expanded) VALUES ('working', 0, 'load', '2. Plenara', 1)"));
    int node = 1;
    std::vector<int> trunks;
    // The node < JobNodes guards stop the systems and trunks early if JobNodes is ever set below
    // 111.
    for (int s = 0; s < 10 && node < JobNodes; ++s) {
        const int system = node++;
        db.exec(sql, {system, 0, "system", QStringLiteral("System %1").arg(s), QVariant(), 0, QVariant(), 1, "1200",
                      QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        for (int t = 0; t < 10 && node < JobNodes; ++t) {
            const int trunk = node++;
            trunks.push_back(trunk);
            // Trunks alternate between supply and return tags, and every third one (t % 3 == 0) is
            // stored expanded.
            db.exec(sql, {trunk, system, t % 2 ? "trunk" : "returntnk", QStringLiteral("Trunk %1").arg(t),
                          QStringLiteral("ST- %1").arg(t), t, QVariant(), t % 3 == 0 ? 1 : 0, "600", "12", "750", "45.5",
                          20.5, QVariant(), QVariant(), 180.25, QStringLiteral("1\tElbow\t10\r\n2\tTee\t35")});
        }
    }
    // Runouts fill the remaining nodes and are dealt round-robin over the 100 trunks, so each
    // trunk gets about 19.
    for (size_t i = 0; node < JobNodes; ++i, ++node) {
        const int trunk = trunks[i % trunks.size()];
        db.exec(sql, {node, trunk, i % 2 ? "runout" : "ReturnRout", QStringLiteral("Room %1 - 110 CFM").arg(i),
                      QStringLiteral("SR-%1").arg(i), int(i % 400), int(i % 400), 0, "110", "6", "560", "30", QVariant(),
                      "25", 12.5, 210.75, QStringLiteral("5\tBoot\t30\r\n6\tElbow\t10")});
    }
    db.exec(QStringLiteral("INSERT INTO custdata (Job, tempjob, Name, City) VALUES ('working', '', 'Customer', 'Town')"));
    tx.commit();
}

// The declaration order matters: model is built from &tree, so tree must come first. dir is
// declared first, so it is destroyed last.
struct Setup {
    QTemporaryDir dir;
    DesignTree tree;
    DesignTreeModel model{&tree};
    DesignTreeView view;
    QuietHost host;

    Setup()
    {
        UseBenchDataFolder(dir.path());
        Db& db = app().JobDB;
        OpenBenchDatabase(db, DbFile::Job);
        writeWorkingJob(db);
        {
            Transaction tx(db);
            // Makes J001 to J200, all copies of the working job, inside one transaction.
            for (int j = 1; j <= SavedJobs; ++j)
                CopyJob(db, QStringLiteral("working"), QStringLiteral("J%1").arg(j, 3, 10, QLatin1Char('0')));
            tx.commit();
        }
        view.setTreeModel(&model);
        // The tree and host are published through app(); main clears both pointers before Setup
        // goes out of scope.
        app().tree = &tree;
        app().editors = &host;
        ConnectExpandWrites(&tree);
        // The fixed nodes, as the main window's tree always holds them.
        FlagGuard suppress(treeState().SuppressEvents);
        MakeTree();
    }
};

Setup* setup = nullptr;

void BM_ReadJobRows(benchmark::State& state)
{
    size_t n = 0;
    for (auto _ : state) {
        // The same job rows the open reads, with no tree work, as the floor for the ratio.
        const auto rows = app().JobDB.rows(QStringLiteral("SELECT * FROM nodes WHERE Job=?"), {OpenedJob});
        n = rows.size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["nodes"] = double(n);
}

void BM_OpenJobIntoTree(benchmark::State& state)
{
    for (auto _ : state) {
        // Loads the same job on every iteration into the tree that stays in place.
        if (!LoadJob(OpenedJob))
            state.SkipWithError("the job did not open");
    }
    // Counted after the last load, to show the tree really holds the job.
    state.counters["nodes"] = double(setup->tree.count());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Repeated(benchmark::RegisterBenchmark("BM_ReadJobRows", BM_ReadJobRows));
    Repeated(benchmark::RegisterBenchmark("BM_OpenJobIntoTree", BM_OpenJobIntoTree));
    Setup s;
    setup = &s;
    MedianCollector collector;
    RunBenchmarks(argc, argv, collector);
    collector.ratio("open a " + std::to_string(JobNodes) + "-node job among " + std::to_string(SavedJobs) +
                        " saved jobs / read its rows",
                    "BM_OpenJobIntoTree", "BM_ReadJobRows", 5);
    setup = nullptr;
    app().tree = nullptr;
    app().editors = nullptr;
    ResetAppState();
    return 0;
}
