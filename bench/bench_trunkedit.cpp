// Editing a supply trunk's length the way the editor does it: the length saved,
// the runouts' upstream lengths and the system's friction rate recomputed, the
// trunk sized, its TELs recomputed and its row written, with the design tree in
// place. The system holds 200 supply runouts (and 50 return runouts). Targets: an
// edit in a job of ten such systems takes at most twice as long as in a job of
// that one system, and at most five times as long as reading that system's rows.
// The program prints both ratios.
#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/Schema.h"
#include "core/Startup.h"
#include "editors/TrunkEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include "EditorBenchJob.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace plenara;

namespace {

std::unique_ptr<TrunkEditor> editor;

void makeJob(int systems)
{
    if (benchJob().systems == systems)
        return;
    editor.reset();
    BuildEditorBenchJob(systems);
    const int firstNode = benchJob().firstNode;
    editor = std::make_unique<TrunkEditor>();
    editor->Form_Load();
    QString key = QStringLiteral("n%1").arg(firstNode + 1);
    {
        FlagGuard loading(app().LoadingNode);
        editor->LoadNode(key);
    }
}

void BM_EditLength(benchmark::State& state, int systems)
{
    makeJob(systems);
    int i = 0;
    for (auto _ : state)
        editor->Length_Change(QString::number(20 + (i++ % 2)));
}

void BM_ReadSystemRows(benchmark::State& state, int systems)
{
    makeJob(systems);
    for (auto _ : state) {
        const auto rows = app().JobDB.rows(
            QStringLiteral("SELECT * FROM nodes WHERE Job='working' AND Node BETWEEN ? AND ?"), {benchJob().firstNode, benchJob().lastNode});
        benchmark::DoNotOptimize(rows.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    SetUpBenchDataFolder(dir.path());

    for (int systems : {1, 10}) {
        const std::string n = std::to_string(systems);
        benchmark::RegisterBenchmark(("EditLength/" + n).c_str(), BM_EditLength, systems)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("ReadSystemRows/" + n).c_str(), BM_ReadSystemRows, systems)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    auto t = [&](const std::string& name) {
        auto it = collector.seconds.find(name);
        return it == collector.seconds.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, double limit) {
        if (t(a) <= 0 || t(b) <= 0)
            return;
        const double r = t(a) / t(b);
        std::printf("%-58s %6.2f  (at most %g: %s)\n", what, r, limit, r <= limit ? "met" : "NOT met");
    };
    std::printf("\n");
    ratio("edit in a job of 10 systems / in a job of 1", "EditLength/10", "EditLength/1", 2);
    ratio("edit / reading the system's rows (job of 10)", "EditLength/10", "ReadSystemRows/10", 5);
    ratio("edit / reading the system's rows (job of 1)", "EditLength/1", "ReadSystemRows/1", 5);
    editor.reset();
    app().tree = nullptr;
    benchJob().tree.reset();
    ResetAppState();
    return 0;
}
