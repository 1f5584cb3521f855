// Sizing a whole job the way the report recomputes it: every system's totals, then
// for each duct its friction rate, diameter, round size, velocity-limited size and
// rectangular side, the results written to the duct's row. The cost must grow about
// linearly with the job: a job ten times larger may take at most 12 times as long,
// and sizing a job may take at most 5 times as long as reading all its rows and
// writing each row once in one transaction. The program prints both ratios, each
// the median of five turns (see MeasureInTurns).
//
// The jobs are generated: systems with a main trunk, two branch trunks, supply
// runouts spread over the three, and a return trunk with return runouts. The
// smallest job has over a thousand rows: with a few hundred, the fixed costs of a
// run (the commit's wait for the disk among them) were a large and varying part of
// its time, and the ratios varied with them. The data folder is a temporary one,
// with a conversion table computed by Huebscher's equation.
#include "core/Numbers.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"
#include "support/BenchHarness.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <string>

using namespace plenara;

namespace {

struct Shape {
    int systems;
    int runouts; // supply runouts per system
    std::string name() const { return std::to_string(systems) + "x" + std::to_string(runouts); }
};

Shape currentShape{0, 0};

void buildJob(const Shape& shape);
void sizeJob();

// Each job lives in a job file of its own, so that the benchmarks can take turns
// without building their job again.
void makeJob(const Shape& shape)
{
    if (currentShape.systems == shape.systems && currentShape.runouts == shape.runouts)
        return;
    const bool built = OpenGeneratedJob(shape.name());
    currentShape = shape;
    if (!built)
        buildJob(shape);
    // Sized once untimed: a new connection prepares its statements at their first run.
    ClearSizes();
    sizeJob();
}

void buildJob(const Shape& shape)
{
    Db& db = app().JobDB;
    CreateSchema(db, DbFile::Job);
    Transaction tx(db);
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

// A turn of sizing shape's job: the job open and sized once untimed, then each run
// from the unsized job.
TurnSide sizingTurn(const Shape& shape, int runs)
{
    return {[shape] { makeJob(shape); }, ClearSizes, sizeJob, runs};
}

// The floor: every row read once, every row written once, one transaction.
TurnSide readAndWriteOnceTurn(const Shape& shape, int runs)
{
    return {[shape] { makeJob(shape); }, ClearSizes,
            [] { ReadAndWriteOnce(QStringLiteral("SELECT * FROM nodes WHERE Job='working'")); }, runs};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    SetUpSizingDataFolder(dir.path());

    // Each ratio is measured in turns of its two sides; a side's runs per turn make
    // its turn last about as long as the other's.
    const Shape small{40, 20}, larger{400, 20}, deeper{40, 200};
    const std::string sm = small.name(), lg = larger.name(), dp = deeper.name();
    RegisterTurns("Scaling/" + lg + ":" + sm, sizingTurn(small, 10), sizingTurn(larger, 1));
    RegisterTurns("Floor/" + lg, readAndWriteOnceTurn(larger, 2), sizingTurn(larger, 1));
    RegisterTurns("Scaling/" + dp + ":" + sm, sizingTurn(small, 8), sizingTurn(deeper, 1));
    RegisterTurns("Floor/" + dp, readAndWriteOnceTurn(deeper, 2), sizingTurn(deeper, 1));
    MedianCollector collector;
    RunBenchmarks(argc, argv, collector);
    std::printf("Ratios, each the median of five turns:\n");
    collector.turnsRatio("larger job / smaller job (" + lg + " / " + sm + ")", "Scaling/" + lg + ":" + sm, 12);
    collector.turnsRatio("sizing / reading and writing once (" + lg + ")", "Floor/" + lg, 5);
    collector.turnsRatio("larger systems / smaller job (" + dp + " / " + sm + ")", "Scaling/" + dp + ":" + sm, 12);
    collector.turnsRatio("sizing / reading and writing once (" + dp + ")", "Floor/" + dp, 5);
    ResetAppState();
    return 0;
}
