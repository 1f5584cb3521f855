#pragma once
// What the benchmark programs share: a temporary data folder with the databases a
// program needs, the conversion table, the floor the sizing targets are stated
// against, and the reporter that keeps each benchmark's median time and prints the
// ratios.
#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Database.h"
#include "core/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace plenara {

// The program's data folder under root, made when missing.
inline void UseBenchDataFolder(const QString& root)
{
    qputenv("PLENARA_DATA_ROOT", root.toUtf8());
    app().DataFolder = DataFolderPath();
    QDir().mkpath(app().DataFolder);
}

// Opens one database of the data folder; one opened for writing gets its tables.
inline void OpenBenchDatabase(Db& db, DbFile file, bool readOnly = false)
{
    db.open(app().DataFolder + QLatin1Char('/') + DbFileName(file), readOnly);
    if (!readOnly)
        CreateSchema(db, file);
}

// Round equivalents of width x h rectangles for widths 3 to 30, Huebscher's
// equation to 0.1 inch.
inline void WriteHuebscherConversionTable()
{
    Transaction tx(app().DuctConvDB);
    for (int w = 3; w <= 30; ++w) {
        QStringList names{QStringLiteral("width")}, marks{QStringLiteral("?")};
        QVariantList binds{w};
        for (int h = 1; h <= DiaconvColumns; ++h) {
            names << QStringLiteral("h%1").arg(h);
            marks << QStringLiteral("?");
            binds << std::round(1.30 * std::pow(w * h, 0.625) / std::pow(w + h, 0.25) * 10) / 10;
        }
        app().DuctConvDB.exec(QStringLiteral("INSERT INTO diaconv (%1) VALUES (%2)")
                                  .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                              binds);
    }
    tx.commit();
}

// Memory given back to the kernel costs page faults again when a later run takes it,
// and how much an earlier benchmark gave back would decide part of a later one's
// time: the heap keeps what it has grown to.
inline void KeepHeap()
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

// The data folder of the programs that size generated jobs: the conversion table.
// Each job has a job file of its own, opened by the program when it takes its turn.
inline void SetUpSizingDataFolder(const QString& root)
{
    KeepHeap();
    UseBenchDataFolder(root);
    OpenBenchDatabase(app().DuctConvDB, DbFile::Conv);
    WriteHuebscherConversionTable();
}

// Opens the job file of the generated job called name; true when the file was
// there already, false when the job is still to be built into it.
inline bool OpenGeneratedJob(const std::string& name)
{
    const QString path = app().DataFolder + QStringLiteral("/job%1.mdb").arg(QString::fromStdString(name));
    const bool built = QFileInfo::exists(path);
    app().JobDB.open(path, false);
    return built;
}

// Back to an unsized job, so that every iteration writes what a first sizing writes.
inline void ClearSizes()
{
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET totaltel=NULL, TotalSATEL=NULL, TotalRATEL=NULL, FR=NULL, "
                                    "DuctDia=NULL, Velocity=NULL, ductdianew=NULL, ductlength=NULL "
                                    "WHERE Job='working'"));
}

// Times step on the unsized job: the sizes are cleared before each iteration, untimed.
template <class Step> void TimeFromUnsized(benchmark::State& state, Step step)
{
    for (auto _ : state) {
        state.PauseTiming();
        ClearSizes();
        state.ResumeTiming();
        step();
    }
}

// The floor: every row the statement selects read once and written once, in one
// transaction.
inline void ReadAndWriteOnce(const QString& select)
{
    Db& db = app().JobDB;
    Transaction tx(db);
    const auto rows = db.rows(select);
    for (const Row& r : rows)
        db.exec(QStringLiteral("UPDATE nodes SET DuctDia=?, Velocity=?, ductdianew=?, ductlength=? WHERE "
                               "Job='working' AND Node=?"),
                {QStringLiteral("8"), QStringLiteral("700"), QStringLiteral("8"), QStringLiteral("10"),
                 r.value(QStringLiteral("Node"))});
    tx.commit();
}

// In milliseconds, repeated, only the aggregates of the repetitions reported.
inline benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b, int repetitions = 5)
{
    return b->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One side of a ratio measured in turns.
struct TurnSide {
    std::function<void()> enter; // untimed, at the start of each turn: its job open and warm
    std::function<void()> reset; // untimed, before each timed run; may be empty
    std::function<void()> run;   // the timed work
    int runs = 1; // timed runs per turn, so that the two sides' turns last about as long
};

// The ratio of b's time to a's, measured in turns a b a b ... a. The machine's speed
// drifts by tens of per cent over seconds, and two sides measured minutes apart
// took that drift into their ratio; here each b turn is set against the mean of
// the a turns before and after it, and the median of those ratios is kept in the
// counter "ratio", beside each side's median milliseconds per run.
inline void MeasureInTurns(benchmark::State& state, const TurnSide& a, const TurnSide& b, int rounds = 5)
{
    auto turn = [](const TurnSide& side) {
        side.enter();
        double seconds = 0;
        for (int i = 0; i < side.runs; ++i) {
            if (side.reset)
                side.reset();
            const auto start = std::chrono::steady_clock::now();
            side.run();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds / side.runs;
    };
    for (auto _ : state) {
        std::vector<double> ta{turn(a)}, tb, ratios;
        for (int i = 0; i < rounds; ++i) {
            tb.push_back(turn(b));
            ta.push_back(turn(a));
            ratios.push_back(tb.back() / ((ta[size_t(i)] + ta[size_t(i) + 1]) / 2));
        }
        state.counters["ratio"] = Median(ratios);
        state.counters["a_ms"] = Median(ta) * 1000;
        state.counters["b_ms"] = Median(tb) * 1000;
    }
}

// Registers a ratio measured in turns, run once: the turns are its repetitions.
inline benchmark::internal::Benchmark* RegisterTurns(const std::string& name, TurnSide a, TurnSide b)
{
    return benchmark::RegisterBenchmark(name.c_str(),
                                        [a, b](benchmark::State& state) { MeasureInTurns(state, a, b); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

// Keeps each benchmark's median real time per iteration and prints the ratios of
// two of them against their limits, the description padded to width.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    explicit MedianCollector(int width = 58) : m_width(width) {}

    std::map<std::string, double> seconds; // median real time per iteration
    std::map<std::string, double> turns;   // the ratio of a benchmark measured in turns

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("ratio");
            if (r.run_type == Run::RT_Iteration && it != r.counters.end())
                turns[r.run_name.function_name] = it->second.value;
        }
        // The median of the repetitions: one slow repetition on a busy machine
        // should not decide a ratio.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && r.iterations > 0)
                seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run.
    double time(const std::string& name) const
    {
        auto it = seconds.find(name);
        return it == seconds.end() ? 0.0 : it->second;
    }

    // Nothing when either benchmark did not run (a filter left it out).
    void ratio(const std::string& what, const std::string& a, const std::string& b, double limit) const
    {
        if (time(a) <= 0 || time(b) <= 0)
            return;
        const double r = time(a) / time(b);
        print(what, r, limit);
    }

    // The ratio of a benchmark registered with RegisterTurns; nothing when it did not run.
    void turnsRatio(const std::string& what, const std::string& name, double limit) const
    {
        auto it = turns.find(name);
        if (it != turns.end())
            print(what, it->second, limit);
    }

private:
    void print(const std::string& what, double r, double limit) const
    {
        std::printf("%-*s %6.2f  (at most %g: %s)\n", m_width, what.c_str(), r, limit, r <= limit ? "met" : "NOT met");
    }

    int m_width;
};

// Reads the benchmark flags, runs the benchmarks they select into the collector,
// and leaves a blank line before the ratios.
inline void RunBenchmarks(int& argc, char** argv, MedianCollector& collector)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n");
}

} // namespace plenara
