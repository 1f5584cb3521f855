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
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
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

// The data folder of the programs that size generated jobs: the job database and
// the conversion table.
inline void SetUpSizingDataFolder(const QString& root)
{
    UseBenchDataFolder(root);
    OpenBenchDatabase(app().DuctConvDB, DbFile::Conv);
    OpenBenchDatabase(app().JobDB, DbFile::Job);
    WriteHuebscherConversionTable();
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

// Keeps each benchmark's median real time per iteration and prints the ratios of
// two of them against their limits, the description padded to width.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    explicit MedianCollector(int width = 58) : m_width(width) {}

    std::map<std::string, double> seconds; // median real time per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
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
        std::printf("%-*s %6.2f  (at most %g: %s)\n", m_width, what.c_str(), r, limit, r <= limit ? "met" : "NOT met");
    }

private:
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
