// The saved-job list and the load-program link without windows. Guards against:
// search text that went into the statement between quotes (a quote broke it, and
// "%" or "_" matched everything), the wildcards "*" and "?" losing their meaning,
// the working row showing up as a saved job, Select re-reading its job by pattern
// (a number holding "?" linked another job's customer), a missing or foreign
// load-program database ending the program, and a read of ours holding the load
// program's database locked against its own saves.
#include "support/LoadProgramFixture.h"
#include "support/TestSupport.h"
#include "core/Errors.h"
#include "jobinfo/JobList.h"
#include "jobinfo/LoadProgramLink.h"
#include "tree/TreeState.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

// Each slot makes its own DataRoot, so every case starts from fresh databases; the load-program
// cases also build a LoadProgramFixture under that root before OpenLoadProgramDb.
class TestJobList : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void openJobOfTheLoadProgram_data();
    void openJobOfTheLoadProgram();
    void savedJobIsTakenByExactNumber();
    void loadProgramDatabaseFailures();
    void readsLeaveNoLock();
};

void TestJobList::search_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("jobs");
    // The SearchBy values travel through an int data column, and search() turns them back with
    // SearchBy(by).
    const int cust = int(SearchBy::Customer), job = int(SearchBy::Job), cons = int(SearchBy::Consultant);
    // An empty text lists every saved job; this row and the next expect different orders, so the
    // order of each search column is checked too.
    QTest::newRow("everything by name") << cust << "" << QStringList{"L-100", "L-120", "L-212", "L_3", "41", "4?", "L3", "Q'1"};
    QTest::newRow("everything by job") << job << "" << QStringList{"41", "4?", "L-100", "L-120", "L-212", "L3", "L_3", "Q'1"};
    QTest::newRow("fragment, any case") << cust << "SON" << QStringList{"L-100", "L-120"};
    QTest::newRow("job fragment") << job << "12" << QStringList{"L-120", "L-212"};
    QTest::newRow("star") << job << "L*2" << QStringList{"L-120", "L-212"};
    QTest::newRow("question mark") << job << "L?3" << QStringList{"L_3"};
    // "?" stands for any one character, so "4?" finds "41" and also the job whose number holds a
    // literal question mark.
    QTest::newRow("question mark matches itself too") << job << "4?" << QStringList{"41", "4?"};
    QTest::newRow("literal underscore") << job << "_" << QStringList{"L_3"};
    // A percent sign is matched as itself and finds only the one customer name holding it, not
    // every row.
    QTest::newRow("literal percent") << cust << "%" << QStringList{"L-212"};
    QTest::newRow("backslash") << cust << "\\" << QStringList{};
    QTest::newRow("double quote") << cust << "\"" << QStringList{"L3"};
    QTest::newRow("apostrophe") << job << "'" << QStringList{"Q'1"};
    QTest::newRow("consultant with apostrophe") << cons << "o'n" << QStringList{"L-120"};
    // "Evans" and "work" hit only the WORKING row that search() adds, so an empty result shows
    // that row is kept out by its name and by its key.
    QTest::newRow("working row never listed") << cust << "Evans" << QStringList{};
    QTest::newRow("not even by its key") << job << "work" << QStringList{};
}

void TestJobList::search()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QStringList, jobs);
    DataRoot root;
    root.openAll();
    InsertCustomerRows(app().JobDB, true);
    // The working row is added after the fixture rows so the last two data rows have something to
    // miss.
    app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES ('WORKING', 'Evans Shouting')");
    QStringList got;
    for (const JobListRow& r : ReadJobList(app().JobDB, SearchBy(by), text))
        got << r.job;
    QCOMPARE(got, jobs);
}

void TestJobList::openJobOfTheLoadProgram_data()
{
    QTest::addColumn<QString>("tempjob");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("tempLink");
    // Columns: the open job's number in the fixture, what LinkToLoadProgramOpenJob returns, and
    // CalorinTempJob afterwards; for "working" the returned text is empty while the temp link
    // still holds it.
    QTest::newRow("typed number") << "L-200" << "L-200" << "L-200";
    QTest::newRow("working") << "working" << "" << "working";
    QTest::newRow("no number: no link") << "" << "" << "";
}

void TestJobList::openJobOfTheLoadProgram()
{
    QFETCH(QString, tempjob);
    QFETCH(QString, box);
    QFETCH(QString, tempLink);
    DataRoot root;
    LoadProgramFixture load(root.root(), true, tempjob);
    // This is preset so that the last compare shows linking the open job clears the saved-job
    // link.
    treeState().CalorinJob = "old";
    QVERIFY(OpenLoadProgramDb());
    const auto c = ReadLoadProgramOpenJob(app().CalorinDB);
    QVERIFY(c);
    QCOMPARE(c->fields.name, QString("Evans Open"));
    QCOMPARE(c->fields.city, QString("Dover"));
    QCOMPARE(c->fields.address2, QString());
    QCOMPARE(c->fields.salesConsultant, QString("Zed Ray"));
    QCOMPARE(LinkToLoadProgramOpenJob(*c), box);
    QCOMPARE(treeState().CalorinTempJob, tempLink);
    QCOMPARE(treeState().CalorinJob, QString());
}

void TestJobList::savedJobIsTakenByExactNumber()
{
    DataRoot root;
    LoadProgramFixture load(root.root());
    QVERIFY(OpenLoadProgramDb());
    // The saved job is read by exact number: a pattern read of "4?" would also match "41", another
    // job with another customer.
    const auto c = ReadLoadProgramJob(app().CalorinDB, "4?");
    QVERIFY(c);
    QCOMPARE(c->fields.name, QString("Garcia"));
    // "4*" is no job, and "l-100" differs from "L-100" only in case, so neither may be found.
    QVERIFY(!ReadLoadProgramJob(app().CalorinDB, "4*"));
    QVERIFY(!ReadLoadProgramJob(app().CalorinDB, "l-100"));
    // This is preset so the compares below show that linking a saved job clears the open-job link.
    treeState().CalorinTempJob = "L-200";
    QCOMPARE(LinkToLoadProgramJob(*c), QString("4?"));
    QCOMPARE(treeState().CalorinJob, QString("4?"));
    QCOMPARE(treeState().CalorinTempJob, QString());
    // The load program's file is never written through our handle.
    QVERIFY_THROWS_EXCEPTION(PlenaraError, app().CalorinDB.exec("DELETE FROM custdata"));
}

void TestJobList::loadProgramDatabaseFailures()
{
    DataRoot root;
    // The file is never created, so the open fails and the prompter gets the not-found message.
    app().CalorinPath = root.file("nowhere.mdb");
    QVERIFY(!OpenLoadProgramDb());
    QCOMPARE(root.prompter.texts(), QStringList({"Error: file " + app().CalorinPath + " not found!"}));

    // A database without custdata, and one whose custdata lacks a column read.
    for (const char* schema : {"CREATE TABLE other (x)", "CREATE TABLE custdata (Job TEXT, Name TEXT)"}) {
        // Each schema hashes to its own file name, so the two foreign databases never share a
        // file.
        const QString path = root.file(QString("foreign-%1.mdb").arg(qHash(QString(schema))));
        {
            // The inner block closes this handle before the load-program open uses the file.
            Db make("make");
            make.open(path, false);
            make.exec(schema);
        }
        app().CalorinPath = path;
        // Opening a foreign file still succeeds; the fault surfaces as a PlenaraError on each
        // read, which the caller can catch instead of the program ending.
        QVERIFY(OpenLoadProgramDb());
        QVERIFY_THROWS_EXCEPTION(PlenaraError, ReadLoadProgramOpenJob(app().CalorinDB));
        QVERIFY_THROWS_EXCEPTION(PlenaraError, ReadLoadProgramJob(app().CalorinDB, "1"));
    }
}

void TestJobList::readsLeaveNoLock()
{
    DataRoot root;
    LoadProgramFixture load(root.root());
    QVERIFY(OpenLoadProgramDb());
    QCOMPARE(ReadJobList(app().CalorinDB, SearchBy::Customer, "").size(), size_t(8));
    QVERIFY(ReadLoadProgramOpenJob(app().CalorinDB));
    // The load program saves while our handle stays open.
    Db other("loadprogram");
    QCOMPARE(other.open(load.path, false), 0);
    // With no busy wait, any lock our open handle still held would make the update fail at once
    // instead of waiting.
    other.exec("PRAGMA busy_timeout=0");
    other.exec("UPDATE custdata SET Name='Evans Saved' WHERE Job='working'");
    // Our handle, left open, sees the other connection's commit on its next read.
    QCOMPARE(ReadLoadProgramOpenJob(app().CalorinDB)->fields.name, QString("Evans Saved"));
}

QTEST_MAIN(TestJobList)
#include "testjoblist.moc"
