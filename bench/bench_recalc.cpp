// The report form's recalculation of a whole job and the job check. The
// recalculation of a job of about 2,000 ducts may take at most 3 times as long as
// reading every duct row and writing each once in one transaction, and a job ten
// times larger at most 12 times as long as the smaller one. The job check may take
// at most 3 times as long as reading its rows. The program prints the ratios.
//
// The jobs are generated: systems with a main trunk, two branch trunks, supply
// runouts spread over the three, and a return trunk with return runouts; a quarter
// of the trunks take their airflow from the system or a typed entry, and some ducts
// are left incomplete for the check to list. The data folder is a temporary one,
// with a conversion table computed by Huebscher's equation.
#include "core/DesignTree.h"
#include "reports/JobCheck.h"
#include "reports/JobRecalc.h"
#include "support/BenchHarness.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace plenara;

namespace {

struct Shape {
    int systems;
    int runouts; // supply runouts per system
    int ducts() const { return systems * (4 + runouts + std::max(1, runouts / 4)); }
    std::string name() const { return std::to_string(systems) + "x" + std::to_string(runouts); }
};

Shape currentShape{0, 0};
std::map<std::string, std::unique_ptr<DesignTree>> trees; // by shape

void buildJob(const Shape& shape, DesignTree* tree);

// Each job lives in a job file and a tree of its own, so that the benchmarks can
// take turns without building their job again.
void makeJob(const Shape& shape)
{
    if (currentShape.systems == shape.systems && currentShape.runouts == shape.runouts)
        return;
    const bool built = OpenGeneratedJob(shape.name());
    std::unique_ptr<DesignTree>& tree = trees[shape.name()];
    if (!built)
        tree = std::make_unique<DesignTree>();
    app().tree = tree.get();
    currentShape = shape;
    if (!built)
        buildJob(shape, tree.get());
}

void buildJob(const Shape& shape, DesignTree* tree)
{
    Db& db = app().JobDB;
    CreateSchema(db, DbFile::Job);
    Transaction tx(db);
    const QString insert = QStringLiteral(
        "INSERT INTO nodes (Job, Node, Parent, Tag, Name, ESP, CPL, ASP, Length, ftgtel, pipeTEL, PipePosTEL, "
        "totalcalctel, CFM, rfactor, DuctWidth, Height, SHGC, mancfmcksa, mancfmsa, \"Type\", Construction, unsaved) "
        "VALUES ('working',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)");
    auto add = [&](int node, QVariant parent, const char* tag, const QString& name, const QVariantList& rest) {
        QVariantList binds = QVariantList{node, parent, QString::fromLatin1(tag), name} + rest;
        while (binds.size() < 21)
            binds << QVariant();
        db.exec(insert, binds);
        TreeNode* p = parent.isNull() ? nullptr : tree->find(QStringLiteral("n%1").arg(parent.toInt()));
        TreeNode* n = tree->add(p, QStringLiteral("n%1").arg(node), name);
        tree->setTag(n, QString::fromLatin1(tag));
    };
    const QVariant none;
    const double rf[] = {1.0, 1.39, 1.65, 1.76};
    add(0, none, "load", QStringLiteral("Job "), {});
    int node = 1;
    for (int s = 0; s < shape.systems; ++s) {
        const int system = node++;
        add(system, 0, "system", QStringLiteral("System %1").arg(s, 4, 10, QLatin1Char('0')),
            {QStringLiteral("0.8"), QStringLiteral("0.3"), QStringLiteral("0.5"), none, none, none, none, none,
             QStringLiteral("1600")});
        const int main = node++;
        // Every fourth system's main trunk carries the blower airflow.
        add(main, system, "trunk", QStringLiteral("Main ST- 01"),
            {none, none, none, 20.0, QStringLiteral("30"), none, none, none, none, 1.0, QStringLiteral("10"), 40.0,
             s % 4 == 0 ? 1 : 0});
        int branches[2];
        for (int b = 0; b < 2; ++b) {
            branches[b] = node++;
            // The second branch of every third system takes a typed airflow.
            add(branches[b], main, "trunk", QStringLiteral("Branch ST- 0%1").arg(b + 2),
                {none, none, none, 12.0 + b, QStringLiteral("%1").arg(15 + 5 * b), none, none, none, none, 1.0,
                 QStringLiteral("8"), b ? none : QVariant(30.0), 0, b && s % 3 == 0 ? 1 : 0,
                 QStringLiteral("450")});
        }
        for (int r = 0; r < shape.runouts; ++r) {
            const int parent = r % 3 == 0 ? main : branches[r % 3 - 1];
            add(node++, parent, "runout", QStringLiteral("Room SR-%1").arg(r + 1, 3, 10, QLatin1Char('0')),
                {none, none, none, none, QStringLiteral("%1").arg(30 + (r * 11) % 50),
                 QStringLiteral("%1").arg(10 + (r * 7) % 40), double((r * 3) % 30), none,
                 QStringLiteral("%1").arg(60 + (r * 13) % 120), rf[r % 4], QStringLiteral("%1").arg(6 + 2 * (r % 3)),
                 none, none, none, none, r % 7 ? QStringLiteral("3") : QString(), QStringLiteral("Boot|Floor")});
        }
        const int ret = node++;
        add(ret, system, "returntnk", QStringLiteral("Return RT- 01"),
            {none, none, none, 15.0, QStringLiteral("20"), none, none, none, none, 1.0, QStringLiteral("12"), none,
             none, none, none, QStringLiteral("2"), QStringLiteral("Plenum")});
        for (int r = 0; r < std::max(1, shape.runouts / 4); ++r)
            add(node++, ret, "ReturnRout", QStringLiteral("Grille RR-%1").arg(r + 1, 3, 10, QLatin1Char('0')),
                {none, none, none, none, QStringLiteral("25"), QStringLiteral("%1").arg(6 + r % 10), double(4 + 2 * r),
                 5.0, QStringLiteral("%1").arg(150 + (r * 17) % 100), rf[r % 4], QStringLiteral("8"), none, none,
                 none, none, QStringLiteral("4"), QStringLiteral("Grille")});
    }
    tx.commit();
}

// A failure ends the program: a ratio measured in turns has no run to mark.
void recalculate()
{
    if (!RecalculateJob())
        throw std::runtime_error("the recalculation failed");
}

void BM_Recalculate(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    TimeFromUnsized(state, [&state] {
        if (!RecalculateJob())
            state.SkipWithError("the recalculation failed");
    });
    state.counters["ducts"] = shape.ducts();
}

// A turn of recalculating shape's job: the job open and recalculated once untimed,
// then each run from the unsized job.
TurnSide recalculation(const Shape& shape, int runs)
{
    auto enter = [shape] {
        const bool switched = currentShape.systems != shape.systems || currentShape.runouts != shape.runouts;
        makeJob(shape);
        if (switched) {
            // A new connection prepares its statements at their first run.
            ClearSizes();
            recalculate();
        }
    };
    return {enter, ClearSizes, recalculate, runs};
}

// The floor: every duct row read once, every duct row written once, one transaction.
void BM_ReadAndWriteOnce(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    TimeFromUnsized(state, [] {
        ReadAndWriteOnce(QStringLiteral(
            "SELECT * FROM nodes WHERE Job='working' AND Tag IN ('trunk','runout','returntnk','ReturnRout')"));
    });
}

void BM_JobCheck(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    size_t listed = 0;
    for (auto _ : state)
        listed = CheckJob().size();
    state.counters["listed"] = double(listed);
}

void BM_ReadRows(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app().JobDB.rows(QStringLiteral("SELECT * FROM nodes WHERE Job='working' ORDER BY Node, Parent")).size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    SetUpSizingDataFolder(dir.path());

    const Shape small{10, 160}, larger{100, 160};
    for (const Shape& s : {small, larger}) {
        const std::pair<const char*, void (*)(benchmark::State&, Shape)> runs[] = {
            {"Recalculate/", BM_Recalculate},
            {"ReadAndWriteOnce/", BM_ReadAndWriteOnce},
            {"JobCheck/", BM_JobCheck},
            {"ReadRows/", BM_ReadRows}};
        for (const auto& [name, fn] : runs)
            Repeated(benchmark::RegisterBenchmark((name + s.name()).c_str(), fn, s));
    }
    // The scaling ratio is measured in turns; the smaller job's runs per turn make
    // its turn last about as long as the larger job's.
    RegisterTurns("Scaling/" + larger.name() + ":" + small.name(), recalculation(small, 10), recalculation(larger, 1));
    MedianCollector collector(66);
    RunBenchmarks(argc, argv, collector);
    const std::string sm = small.name(), lg = larger.name();
    collector.ratio("recalculation / reading and writing once (" + std::to_string(small.ducts()) + " ducts)",
                    "Recalculate/" + sm, "ReadAndWriteOnce/" + sm, 3);
    collector.turnsRatio("recalculation, larger job / smaller job (" + lg + " / " + sm + ")",
                         "Scaling/" + lg + ":" + sm, 12);
    collector.ratio("job check / reading its rows (" + std::to_string(small.ducts()) + " ducts)", "JobCheck/" + sm,
                    "ReadRows/" + sm, 3);
    collector.ratio("job check / reading its rows (" + std::to_string(larger.ducts()) + " ducts)", "JobCheck/" + lg,
                    "ReadRows/" + lg, 3);
    app().tree = nullptr;
    trees.clear();
    ResetAppState();
    return 0;
}
