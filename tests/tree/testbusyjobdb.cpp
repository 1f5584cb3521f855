// Another program reading or locking the job database while the user saves,
// copies, moves or deletes. Guards against: a failure that leaves the connection
// inside a transaction (every later save says it succeeded and is lost at exit),
// a save that fails without a word because the database was locked before the save
// began, a tree that changes although its rows did not, and a write that reads
// first failing at once on a lock it could have waited out.
#include "support/TreeFixture.h"
#include "core/Database.h"
#include "jobinfo/CustomerRow.h"
#include "tree/ItemCommands.h"
#include "tree/JobStore.h"
#include "tree/TreeClipboard.h"

#include <QtTest>
#include <future>
#include <thread>

using namespace plenara;
using namespace plenara::test;

namespace {

const QString job = SampleJob({"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"});

// A second connection to the job database that holds a lock until released.
struct Holder {
    Db db{"holder"};
    Holder(const QString& path, const QString& kind)
    {
        db.open(path, false);
        if (kind == "read") {
            db.exec("BEGIN");
            db.scalar("SELECT count(*) FROM nodes");
        } else {
            db.exec("BEGIN EXCLUSIVE");
        }
    }
    ~Holder() { db.exec("ROLLBACK"); }
};

// Another program that holds a write lock for a moment, shorter than the wait of a
// write, from a thread of its own so that it lets go while the write waits.
struct BriefHolder {
    std::thread thread;
    BriefHolder(const QString& path, const QString& kind)
    {
        std::promise<void> locked;
        std::future<void> taken = locked.get_future();
        thread = std::thread([path, kind, &locked] {
            Db db("brief");
            db.open(path, false);
            db.exec(kind == "reserved" ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE");
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            db.exec("ROLLBACK");
        });
        taken.wait();
    }
    ~BriefHolder() { thread.join(); }
};

} // namespace

class TestBusyJobDb : public QObject {
    Q_OBJECT
private slots:
    void failureIsReportedAndNextSaveSurvives_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString inUse = "The job database is in use by another program. Close the other program and try again.";
        const QString notSaved = "Job 40 was not saved. " + inUse;
        for (const char* kind : {"read", "exclusive"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("save, %s", kind) << "save" << k << notSaved;
            // A copy or move says why, in the words of the save.
            QTest::addRow("copy, %s", kind) << "copy" << k << "The item could not be copied. Nothing was changed. " + inUse;
            QTest::addRow("move, %s", kind) << "move" << k << "The item could not be moved. Nothing was changed. " + inUse;
            QTest::addRow("delete, %s", kind) << "delete" << k << "The item could not be removed. " + inUse + " Nothing was changed.";
        }
    }
    void failureIsReportedAndNextSaveSurvives()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TreeJob t;
        t.build(job);
        Db& db = app().JobDB;
        const int rows = t.workingRows();
        t.host.job = "40";

        {
            Holder holder(db.path(), kind);
            t.data.prompter.shown.clear();
            if (operation == "save") {
                QVERIFY(!SaveJob());
            } else if (operation == "copy") {
                QVERIFY(!CopyNodeTo(t.node("n5"), t.node("n7")));
            } else if (operation == "move") {
                QVERIFY(!MoveNode(t.node("n5"), t.node("n7")));
            } else {
                t.select("n4");
                t.data.prompter.answers = {Answer::Yes};
                RemoveItem();
            }
            QCOMPARE(t.data.prompter.texts().last(), message);
            QCOMPARE(t.data.prompter.shown.last().icon, Icon::Exclamation);
            QVERIFY(!db.inTransaction());
        }

        // Nothing changed, in the rows or the tree.
        QCOMPARE(t.workingRows(), rows);
        QCOMPARE(t.mismatch(), QString());
        QCOMPARE(db.scalar("SELECT count(*) FROM nodes WHERE Job='40'").toInt(), 0);

        // The next save is kept: it is there after the database is closed and opened.
        t.data.prompter.shown.clear();
        QVERIFY(SaveJob());
        QCOMPARE(t.data.prompter.texts().last(), QString("Saved job 40 successfully!"));
        const QString path = db.path();
        db.close();
        QCOMPARE(db.open(path, false), 0);
        QCOMPARE(db.scalar("SELECT count(*) FROM nodes WHERE Job='40'").toInt(), rows);
    }

    void briefLockOnlyDelays_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"reserved", "exclusive"})
            for (const char* op : {"save", "customer row", "copy", "move", "delete"})
                QTest::addRow("%s, %s", op, kind) << QString::fromLatin1(op) << QString::fromLatin1(kind);
    }
    void briefLockOnlyDelays()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        TreeJob t;
        t.build(job);
        Db& db = app().JobDB;
        WriteWorkingCustomer(db, CustomerRecord{}, "40");
        t.host.job = "40";
        const int rows = t.workingRows();
        t.data.prompter.shown.clear();
        {
            BriefHolder holder(db.path(), kind);
            if (operation == "save") {
                QVERIFY(SaveJob());
                QCOMPARE(t.data.prompter.texts(), QStringList{"Saved job 40 successfully!"});
                QCOMPARE(db.scalar("SELECT count(*) FROM nodes WHERE Job='40'").toInt(), rows);
            } else if (operation == "customer row") {
                CustomerRecord r;
                r.name = "Waited";
                try {
                    WriteWorkingCustomer(db, r, "40");
                } catch (const std::exception& e) {
                    QFAIL(e.what());
                }
                QCOMPARE(db.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(), QString("Waited"));
            } else if (operation == "copy") {
                QVERIFY(CopyNodeTo(t.node("n5"), t.node("n7")));
                QCOMPARE(t.workingRows(), rows + 2);
            } else if (operation == "move") {
                const int under = t.node("n7")->childCount();
                QVERIFY(MoveNode(t.node("n5"), t.node("n7")));
                QCOMPARE(t.node("n7")->childCount(), under + 1);
            } else {
                t.select("n4");
                t.data.prompter.answers = {Answer::Yes};
                RemoveItem();
                QVERIFY(!t.node("n4"));
            }
        }
        if (operation != "save")
            QVERIFY(t.data.prompter.shown.size() <= 1); // at most the remove's question
        QCOMPARE(t.mismatch(), QString());
        QVERIFY(!db.inTransaction());
        QVERIFY(ErrorLogText().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBusyJobDb)
#include "testbusyjobdb.moc"
