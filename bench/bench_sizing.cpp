// Sizing a whole job the way the report recomputes it: every system's totals, then
// for each duct its friction rate, diameter, round size, velocity-limited size and
// rectangular side, the results written to the duct's row. The cost must grow about
// linearly with the job: a job ten times larger may take at most 12 times as long,
// and sizing a job may take at most 5 times as long as reading all its rows and
// writing each row once in one transaction. The program prints both ratios.
//
// The jobs are generated: systems with a main trunk, two branch trunks, supply
// runouts spread over the three, and a return trunk with return runouts. The data
// folder is a temporary one, with a conversion table computed by Huebscher's
// equation.
#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Database.h"
#include "core/Numbers.h"
#include "core/Schema.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace plenara;

namespace {

struct Shape {
    int systems;
    int runouts; // supply runouts per system
    std::string name() const { return std::to_string(systems) + "x" + std::to_string(runouts); }
};

void setUpDataFolder(const QString& root)
{
    qputenv("PLENARA_DATA_ROOT", root.toUtf8());
    app().DataFolder = DataFolderPath();
    QDir().mkpath(app().DataFolder);
    const struct { Db* db; DbFile file; } dbs[] = {{&app().DuctConvDB, DbFile::Conv}, {&app().JobDB, DbFile::Job}};
    for (const auto& d : dbs) {
        d.db->open(app().DataFolder + QLatin1Char('/') + DbFileName(d.file), false);
        CreateSchema(*d.db, d.file);
    }
    // Round equivalents of width x h rectangles, Huebscher's equation to 0.1 inch.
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

Shape currentShape{0, 0};

void makeJob(const Shape& shape)
{
    if (currentShape.systems == shape.systems && currentShape.runouts == shape.runouts)
        return;
    Db& db = app().JobDB;
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM nodes WHERE Job='working'"));
    const QString insert = QStringLiteral(
        "INSERT INTO nodes (Job, Node, Parent, Tag, Name, ESP, CPL, ASP, Length, ftgtel, pipeTEL, PipePosTEL, "
        "totalcalctel, CFM, rfactor, DuctWidth, unsaved) VALUES ('working',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)");
    auto add = [&](int node, QVariant parent, const char* tag, const QString& name, const QVariantList& rest) {
        db.exec(insert, QVariantList{node, parent, QString::fromLatin1(tag), name} + rest);
    };
    const QVariant none;
    const double rf[] = {1.0, 1.39, 1.65, 1.76};
    add(0, none, "load", QStringLiteral("Job "), QVariantList(11, none));
    int node = 1;
    for (int s = 0; s < shape.systems; ++s) {
        const int system = node++;
        add(system, 0, "system", QStringLiteral("System %1").arg(s, 4, 10, QLatin1Char('0')),
            {QStringLiteral("0.8"), QStringLiteral("0.3"), QStringLiteral("0.5"), none, none, none, none, none,
             QStringLiteral("1600"), none, none});
        const int main = node++;
        add(main, system, "trunk", QStringLiteral("Main ST- 01"),
            {none, none, none, 20.0, QStringLiteral("30"), none, none, none, QStringLiteral("1600"), 1.0,
             QStringLiteral("10")});
        int branches[2];
        for (int b = 0; b < 2; ++b) {
            branches[b] = node++;
            add(branches[b], main, "trunk", QStringLiteral("Branch ST- 0%1").arg(b + 2),
                {none, none, none, 12.0 + b, QStringLiteral("%1").arg(15 + 5 * b), none, none, none,
                 QStringLiteral("600"), 1.0, QStringLiteral("8")});
        }
        for (int r = 0; r < shape.runouts; ++r) {
            const int parent = r % 3 == 0 ? main : branches[r % 3 - 1];
            add(node++, parent, "runout", QStringLiteral("Room SR-%1").arg(r + 1, 2, 10, QLatin1Char('0')),
                {none, none, none, none, QStringLiteral("%1").arg(30 + (r * 11) % 50),
                 QStringLiteral("%1").arg(10 + (r * 7) % 40), double((r * 3) % 30), none,
                 QStringLiteral("%1").arg(60 + (r * 13) % 120), rf[r % 4], QStringLiteral("%1").arg(6 + 2 * (r % 3))});
        }
        const int ret = node++;
        add(ret, system, "returntnk", QStringLiteral("Return RT- 01"),
            {none, none, none, 15.0, QStringLiteral("20"), none, none, none, QStringLiteral("1600"), 1.0,
             QStringLiteral("12")});
        for (int r = 0; r < std::max(1, shape.runouts / 4); ++r)
            add(node++, ret, "ReturnRout", QStringLiteral("Grille RR-%1").arg(r + 1, 2, 10, QLatin1Char('0')),
                {none, none, none, none, QStringLiteral("25"), QStringLiteral("%1").arg(6 + r % 10),
                 double(4 + 2 * r), 5.0, QStringLiteral("%1").arg(150 + (r * 17) % 100), rf[r % 4],
                 QStringLiteral("8")});
    }
    tx.commit();
    currentShape = shape;
}

// Back to an unsized job, so that every iteration writes what a first sizing writes.
void clearSizes()
{
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET totaltel=NULL, TotalSATEL=NULL, TotalRATEL=NULL, FR=NULL, "
                                    "DuctDia=NULL, Velocity=NULL, ductdianew=NULL, ductlength=NULL "
                                    "WHERE Job='working'"));
}

void sizeJob()
{
    Db& db = app().JobDB;
    const SettingsCache& c = app().cache;
    Transaction tx(db);
    CalcSystemTELs();
    const auto ducts = db.rows(QStringLiteral("SELECT Node, Tag, CFM, rfactor, DuctWidth FROM nodes WHERE "
                                              "Job='working' AND Tag IN ('trunk','runout','returntnk','ReturnRout') "
                                              "ORDER BY rowid"));
    for (const Row& r : ducts) {
        const int node = r.value(0).toInt();
        const QString tag = r.value(1).toString();
        const int maxVel = tag == QLatin1String("trunk")       ? c.MaxSaMainVel
                           : tag == QLatin1String("runout")    ? c.MaxSaRoomVel
                           : tag == QLatin1String("returntnk") ? c.MaxRaMainVel
                                                               : c.MaxRaRoomVel;
        const QString key = QStringLiteral("n%1").arg(node);
        const QString cfm = r.value(2).toString();
        benchmark::DoNotOptimize(CalcFrictionRate(key));
        const double d = CalcDuctDiameter(key, cfm, LeadingNumber(r.value(3)));
        const double roundSize = RoundUpTo(d, 0);
        double velocity = 0;
        int finalSize = 0, width = 0;
        if (d > 0) {
            velocity = RoundHalfEven(LeadingNumber(cfm) / CalcRoundDuctArea(roundSize));
            double dia = roundSize;
            finalSize = SizeForMaxVelocity(ToInt16(LeadingNumber(cfm)), dia, maxVel);
            width = GetRectSide(ToInt16(r.value(4)), finalSize);
        }
        db.exec(QStringLiteral("UPDATE nodes SET DuctDia=?, Velocity=?, ductdianew=?, ductlength=? WHERE "
                               "Job='working' AND Node=?"),
                {NumText(roundSize), NumText(velocity), NumText(finalSize), NumText(width), node});
    }
    tx.commit();
}

// The floor: every row read once, every row written once, one transaction.
void readAndWriteOnce()
{
    Db& db = app().JobDB;
    Transaction tx(db);
    const auto rows = db.rows(QStringLiteral("SELECT * FROM nodes WHERE Job='working'"));
    for (const Row& r : rows)
        db.exec(QStringLiteral("UPDATE nodes SET DuctDia=?, Velocity=?, ductdianew=?, ductlength=? WHERE "
                               "Job='working' AND Node=?"),
                {QStringLiteral("8"), QStringLiteral("700"), QStringLiteral("8"), QStringLiteral("10"),
                 r.value(QStringLiteral("Node"))});
    tx.commit();
}

void BM_SizeJob(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    for (auto _ : state) {
        state.PauseTiming();
        clearSizes();
        state.ResumeTiming();
        sizeJob();
    }
    state.counters["rows"] = double(app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes")).toInt());
}

void BM_ReadAndWriteOnce(benchmark::State& state, Shape shape)
{
    makeJob(shape);
    for (auto _ : state) {
        state.PauseTiming();
        clearSizes();
        state.ResumeTiming();
        readAndWriteOnce();
    }
}

class Collector : public benchmark::ConsoleReporter {
public:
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
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    setUpDataFolder(dir.path());

    const Shape small{10, 20}, larger{100, 20}, deeper{10, 200};
    for (const Shape& s : {small, larger, deeper}) {
        benchmark::RegisterBenchmark(("SizeJob/" + s.name()).c_str(), BM_SizeJob, s)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("ReadAndWriteOnce/" + s.name()).c_str(), BM_ReadAndWriteOnce, s)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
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
    ratio("larger job / smaller job (100x20 / 10x20)", "SizeJob/" + larger.name(), "SizeJob/" + small.name(), 12);
    ratio("sizing / reading and writing once (100x20)", "SizeJob/" + larger.name(),
          "ReadAndWriteOnce/" + larger.name(), 5);
    ratio("larger systems / smaller job (10x200 / 10x20)", "SizeJob/" + deeper.name(), "SizeJob/" + small.name(), 12);
    ratio("sizing / reading and writing once (10x200)", "SizeJob/" + deeper.name(),
          "ReadAndWriteOnce/" + deeper.name(), 5);
    ResetAppState();
    return 0;
}
