#pragma once
// The job the editor benchmarks edit: systems with a main trunk over two branch
// trunks, 200 supply runouts spread over the three, and a return trunk with 50
// return runouts, every duct saved once; and the program that times an edit of it.
#include "BenchHarness.h"
#include "core/DesignTree.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QString>
#include <memory>
#include <vector>

namespace plenara {

constexpr int Runouts = 200;

struct BenchJob {
    int systems = 0;                         // the job written now; 0 for none
    int firstNode = 0, lastNode = 0;         // the rows of the first system
    int firstReturnTrunk = 0;                // the first system's return trunk
    std::unique_ptr<DesignTree> tree;
};

inline BenchJob& benchJob()
{
    static BenchJob job;
    return job;
}

inline void SetUpBenchDataFolder(const QString& root)
{
    UseBenchDataFolder(root);
    InstallMissingDataFiles();
    OpenBenchDatabase(app().DuctConvDB, DbFile::Conv, true);
    OpenBenchDatabase(app().FittingDB, DbFile::Fitting, true);
    OpenBenchDatabase(app().JobDB, DbFile::Job);
    OpenBenchDatabase(app().NamesDB, DbFile::Names, true);
}

// Systems with a main trunk over two branch trunks, 200 runouts spread over the
// three, and a return trunk with 50 return runouts; every duct saved once.
inline void BuildEditorBenchJob(int systems)
{
    BenchJob& j = benchJob();
    app().tree = nullptr;
    Db& db = app().JobDB;
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM nodes WHERE Job='working'"));
    const QString insert = QStringLiteral(
        "INSERT INTO nodes (Job, Node, Parent, Tag, Name, ESP, CPL, CFM, Run, Length, ftgtel, pipeTEL, PipePosTEL, "
        "rfactor, DuctWidth, unsaved) VALUES ('working',?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)");
    const QVariant none;
    auto add = [&](int node, QVariant parent, const char* tag, const QString& name, const QVariantList& rest) {
        db.exec(insert, QVariantList{node, parent, QString::fromLatin1(tag), name} + rest);
    };
    add(0, none, "load", QStringLiteral("Job"), QVariantList(10, none));
    int node = 1;
    for (int s = 0; s < systems; ++s) {
        const int system = node++;
        if (s == 0)
            j.firstNode = system;
        add(system, 0, "system", QStringLiteral("System %1").arg(s, 3, 10, QLatin1Char('0')),
            {QStringLiteral("0.8"), QStringLiteral("0.3"), QStringLiteral("1600"), none, none, none, none, none, none,
             none});
        const int main = node++;
        add(main, system, "trunk", QStringLiteral("Main ST- 01"),
            {none, none, QStringLiteral("1600"), 20.0, 20.0, QStringLiteral("30"), none, none, 1.0,
             QStringLiteral("10")});
        int branches[2];
        for (int b = 0; b < 2; ++b) {
            branches[b] = node++;
            add(branches[b], main, "trunk", QStringLiteral("Branch ST- 0%1").arg(b + 2),
                {none, none, QStringLiteral("600"), 12.0, 12.0, QStringLiteral("15"), none, none, 1.0,
                 QStringLiteral("8")});
        }
        for (int r = 0; r < Runouts; ++r)
            add(node++, r % 3 == 0 ? main : branches[r % 3 - 1], "runout",
                QStringLiteral("Room SR-%1").arg(r + 1, 3, 10, QLatin1Char('0')),
                {none, none, QStringLiteral("%1").arg(60 + (r * 13) % 120), none, none,
                 QStringLiteral("%1").arg(30 + (r * 11) % 50), QStringLiteral("%1").arg(10 + (r * 7) % 40),
                 double((r * 3) % 30), 1.0, QStringLiteral("8")});
        const int ret = node++;
        add(ret, system, "returntnk", QStringLiteral("Return RT- 01"),
            {none, none, QStringLiteral("1600"), 15.0, 15.0, QStringLiteral("20"), none, none, 1.0,
             QStringLiteral("12")});
        for (int r = 0; r < Runouts / 4; ++r)
            add(node++, ret, "ReturnRout", QStringLiteral("Grille RR-%1").arg(r + 1, 2, 10, QLatin1Char('0')),
                {none, none, QStringLiteral("%1").arg(150 + (r * 17) % 100), none, none, QStringLiteral("25"),
                 QStringLiteral("%1").arg(6 + r % 10), double(4 + 2 * r), 1.0, QStringLiteral("8")});
        if (s == 0) {
            j.lastNode = node - 1;
            j.firstReturnTrunk = ret;
        }
    }
    tx.commit();

    j.tree = std::make_unique<DesignTree>();
    for (const Row& r : db.rows(QStringLiteral("SELECT Node, Parent, Tag, Name FROM nodes WHERE Job='working' "
                                               "ORDER BY Parent, Node"))) {
        TreeNode* parent = r.value(1).isNull() ? nullptr : j.tree->find(QStringLiteral("n") + r.value(1).toString());
        TreeNode* n = j.tree->add(parent, QStringLiteral("n") + r.value(0).toString(), r.value(3).toString());
        j.tree->setTag(n, r.value(2).toString());
    }
    app().tree = j.tree.get();
    j.systems = systems;
}

// Writes the job of that many systems, unless it is the one written now, and
// readies a fresh editor with the node `node` picks loaded, as a node is loaded
// when it is clicked.
template <class E> void ReadyEditor(std::unique_ptr<E>& editor, int systems, int (*node)())
{
    if (benchJob().systems == systems)
        return;
    editor.reset();
    BuildEditorBenchJob(systems);
    editor = std::make_unique<E>();
    editor->Form_Load();
    QString key = QStringLiteral("n%1").arg(node());
    FlagGuard loading(app().LoadingNode);
    editor->LoadNode(key);
}

// An edit the editor benchmarks time: its name ("EditLength" …), the verb its
// ratios are printed with, and the timed loop.
struct BenchEdit {
    std::string name;
    std::string verb;
    void (*edit)(benchmark::State&, int);
};

// Times each edit against reading the first system's rows, in jobs of one and of
// ten systems, and prints the ratios the targets are stated in. makeJob writes the
// job of that many systems and readies the editor; release lets the editor go
// before the databases close.
inline int RunEditorBench(int argc, char** argv, const std::vector<BenchEdit>& edits, void (*makeJob)(int),
                          void (*release)())
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    SetUpBenchDataFolder(dir.path());

    for (int systems : {1, 10}) {
        const std::string n = std::to_string(systems);
        for (const BenchEdit& e : edits)
            Repeated(benchmark::RegisterBenchmark((e.name + "/" + n).c_str(), e.edit, systems));
        Repeated(benchmark::RegisterBenchmark(
            ("ReadSystemRows/" + n).c_str(),
            [makeJob](benchmark::State& state, int systems) {
                makeJob(systems);
                for (auto _ : state) {
                    const auto rows = app().JobDB.rows(
                        QStringLiteral("SELECT * FROM nodes WHERE Job='working' AND Node BETWEEN ? AND ?"),
                        {benchJob().firstNode, benchJob().lastNode});
                    benchmark::DoNotOptimize(rows.size());
                }
            },
            systems));
    }
    MedianCollector collector;
    RunBenchmarks(argc, argv, collector);
    for (const BenchEdit& e : edits) {
        const std::string& v = e.verb;
        collector.ratio(v + " in a job of 10 systems / in a job of 1", e.name + "/10", e.name + "/1", 2);
        collector.ratio(v + " / reading the system's rows (job of 10)", e.name + "/10", "ReadSystemRows/10", 5);
        collector.ratio(v + " / reading the system's rows (job of 1)", e.name + "/1", "ReadSystemRows/1", 5);
    }
    release();
    app().tree = nullptr;
    benchJob().tree.reset();
    ResetAppState();
    return 0;
}

inline int RunEditorBench(int argc, char** argv, const std::string& name, const char* verb,
                          void (*edit)(benchmark::State&, int), void (*makeJob)(int), void (*release)())
{
    return RunEditorBench(argc, argv, {{name, verb, edit}}, makeJob, release);
}

} // namespace plenara
