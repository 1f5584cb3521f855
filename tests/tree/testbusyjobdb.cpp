// Another program reading or locking the job database while the user saves,
// copies, moves or deletes. Guards against: a failure that leaves the connection
// inside a transaction (every later save says it succeeded and is lost at exit),
// a save that fails without a word because the database was locked before the save
// began, and a tree that changes although its rows did not.
#include "support/TreeFixture.h"
#include "core/Database.h"
#include "tree/ItemCommands.h"
#include "tree/JobStore.h"
#include "tree/TreeClipboard.h"

#include <QtTest>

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

} // namespace

class TestBusyJobDb : public QObject {
    Q_OBJECT
private slots:
    void failureIsReportedAndNextSaveSurvives_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString notSaved = "Job 40 was not saved.\r\n\r\nthe database is busy: another program is using it";
        for (const char* kind : {"read", "exclusive"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("save, %s", kind) << "save" << k << notSaved;
            QTest::addRow("copy, %s", kind) << "copy" << k << "The item could not be copied. Nothing was changed.";
            QTest::addRow("move, %s", kind) << "move" << k << "The item could not be moved. Nothing was changed.";
            QTest::addRow("delete, %s", kind) << "delete" << k << "The item could not be removed. Nothing was changed.";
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
};

QTEST_GUILESS_MAIN(TestBusyJobDb)
#include "testbusyjobdb.moc"
