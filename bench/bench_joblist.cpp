// The open-job dialog's list against reading its rows, on a job database holding
// 5,000 saved jobs. Each case runs the dialog's own search (statement, rows, the
// grid's model, the window repainted) and the bare read of the matching rows with
// the same statement. Target: the dialog takes at most three times as long.
#include "gui/jobinfo/JobListWidget.h"
#include "gui/jobinfo/OpenJobDialog.h"
#include "jobinfo/JobList.h"
#include "support/BenchHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <string>

using namespace plenara;

namespace {

// Used both for the number of custdata rows Setup writes and for the count quoted in each ratio's
// label, so changing it keeps the two in step.
constexpr int SavedJobs = 5000;

// One search: the option to check and the text to type. The same Case drives BM_ReadRows and
// BM_DialogSearch, so both run the same statement.
struct Case {
    const char* name;
    SearchBy by;
    const char* text;
};

// Each name becomes part of two benchmark names and one ratio label, so the names must stay
// unique. "fill" searches with empty text.
const Case cases[] = {
    {"fill", SearchBy::Customer, ""},
    {"job_fragment", SearchBy::Job, "12"},
    {"customer_wildcards", SearchBy::Customer, "an*son"},
    {"consultant_question_mark", SearchBy::Consultant, "?e"},
};

// Picked by j % 10, so each surname appears on 500 rows; for example, j = 7 gives "Hanson,
// Customer 7".
const char* firstNames[] = {"Anderson", "Baker", "Carter", "Dunn", "Evans", "Fisher", "Garcia", "Hanson", "Irwin", "Jensen"};
// Picked by j % 5, so each consultant appears on 1,000 rows. The apostrophe goes through a bound
// value, not the SQL text.
const char* consultants[] = {"Mia Ortiz", "Tom O'Neil", "Ann Lee", "Bob Stone", "Zed Ray"};

// Holds the data folder and the shown dialog for the whole run. Members are destroyed after the
// destructor body, so the dialog is deleted before the temporary folder is removed.
struct Setup {
    QTemporaryDir dir;
    frmOpen* dialog = nullptr;

    Setup()
    {
        UseBenchDataFolder(dir.path());
        Db& db = app().JobDB;
        OpenBenchDatabase(db, DbFile::Job);
        Transaction tx(db);
        const QString sql = QStringLiteral(
            "INSERT INTO custdata (Job, tempjob, Name, Address1, City, State, Zip, HomePh, SalesConsultant) "
            "VALUES (?, ?, ?, ?, 'Springfield', 'IL', '62701', '555-0100', ?)");
        for (int j = 1; j <= SavedJobs; ++j) {
            // The job number is zero-padded to five digits, so j = 12 gives "J-00012".
            const QString job = QStringLiteral("J-%1").arg(j, 5, 10, QLatin1Char('0'));
            db.exec(sql, {job, job, QStringLiteral("%1, Customer %2").arg(QLatin1String(firstNames[j % 10])).arg(j),
                          QStringLiteral("%1 Main St").arg(j), QLatin1String(consultants[j % 5])});
        }
        // Besides the 5,000 saved jobs, one row is keyed 'working', with tempjob naming the first
        // saved job.
        db.exec(QStringLiteral("INSERT INTO custdata (Job, tempjob, Name) VALUES ('working', 'J-00001', 'Open')"));
        tx.commit();
        dialog = new frmOpen;
        dialog->show();
        // Lets the first show and paint finish before any timing starts.
        QCoreApplication::processEvents();
    }
    ~Setup() { delete dialog; }
};

// The benchmark functions take only the state and the case, so they reach the dialog through this
// pointer. main sets it after building Setup and clears it before Setup is destroyed.
Setup* setup = nullptr;

void BM_ReadRows(benchmark::State& state, Case c)
{
    // The statement and binds are built once, outside the loop, so only the read is timed.
    const JobListQuery q = BuildJobListQuery(c.by, QString::fromLatin1(c.text));
    size_t n = 0;
    for (auto _ : state) {
        const auto rows = app().JobDB.rows(q.sql, q.binds);
        n = rows.size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = double(n);
}

void BM_DialogSearch(benchmark::State& state, Case c)
{
    JobListWidget* list = setup->dialog->jobList();
    // The SearchBy value is used as the index of the option button. This step and the typed text
    // stay outside the timed loop.
    list->option(int(c.by))->setChecked(true);
    list->searchBox()->setText(QString::fromLatin1(c.text));
    for (auto _ : state) {
        if (!list->fill())
            state.SkipWithError("the search failed");
        // Inside the timed loop, so the repaint that fill() triggers is counted.
        QCoreApplication::processEvents();
    }
    // The row count lets the dialog's result be checked against BM_ReadRows' count for the same
    // case.
    state.counters["rows"] = double(list->model()->rowCount());
}

} // namespace

int main(int argc, char** argv)
{
    // Uses offscreen only when no platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (const Case& c : cases) {
        Repeated(benchmark::RegisterBenchmark((std::string("BM_ReadRows/") + c.name).c_str(), BM_ReadRows, c));
        Repeated(benchmark::RegisterBenchmark((std::string("BM_DialogSearch/") + c.name).c_str(), BM_DialogSearch, c));
    }
    // Built after registration but before RunBenchmarks, so the 5,000 inserts happen once for all
    // cases.
    Setup s;
    setup = &s;
    MedianCollector collector(74);
    RunBenchmarks(argc, argv, collector);
    for (const Case& c : cases)
        collector.ratio(std::string("open dialog ") + c.name + " among " + std::to_string(SavedJobs) +
                            " saved jobs / read its rows",
                        std::string("BM_DialogSearch/") + c.name, std::string("BM_ReadRows/") + c.name, 3);
    setup = nullptr;
    ResetAppState();
    return 0;
}
