// One refused COMMIT must not cost every later save. Guards against: a connection
// left inside a transaction after a failed COMMIT, RELEASE or ROLLBACK (later
// "commits" then only nest inside it and vanish when the program quits, and every
// other program sees a locked database); a failed inner savepoint whose loss goes
// unnoticed by the outer one; and a failure reported as success.
#include "support/TestSupport.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Schema.h"

#include <QSqlQuery>
#include <QtTest>

using namespace plenara;

namespace {

// A second connection to the same file that holds a lock until it is released.
struct Holder {
    Db db{"holder"};
    Holder(const QString& path, const QString& kind)
    {
        db.open(path, false);
        if (kind == "read") {
            db.exec("BEGIN");
            db.scalar("SELECT count(*) FROM nodes"); // a reader in the middle of its work
        } else {
            db.exec("BEGIN EXCLUSIVE");
        }
    }
    void release() { db.exec("ROLLBACK"); }
};

int rows(Db& db, const QString& job)
{
    return db.scalar("SELECT count(*) FROM nodes WHERE Job=?", {job}).toInt();
}

void add(Db& db, const QString& job, int node)
{
    db.exec("INSERT INTO nodes (Job, Node, Tag) VALUES (?, ?, 'runout')", {job, node});
}

} // namespace

class TestTransaction : public QObject {
    Q_OBJECT
private slots:
    void busyCommitLeavesAutocommit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("depth"); // nested Transactions around the write
        QTest::newRow("reader, one level") << "read" << 1;
        QTest::newRow("reader, nested") << "read" << 2;
        QTest::newRow("exclusive lock, one level") << "exclusive" << 1;
        QTest::newRow("exclusive lock, nested") << "exclusive" << 2;
    }
    void busyCommitLeavesAutocommit()
    {
        QFETCH(QString, kind);
        QFETCH(int, depth);
        test::DataRoot root;
        root.openAll();
        Db& db = app().JobDB;
        add(db, "before", 1);

        {
            Holder holder(db.path(), kind);
            bool threw = false;
            try {
                Transaction outer(db);
                add(db, "lost", 1);
                if (depth == 2) {
                    Transaction inner(db);
                    add(db, "lost", 2);
                    inner.commit();
                }
                outer.commit();
            } catch (const PlenaraError& e) {
                threw = true;
                QCOMPARE(UserReason(e),
                         QString("the database is busy: another program is using it"));
            }
            QVERIFY(threw);
            QVERIFY(!db.inTransaction());
            holder.release();
        }

        // The next change commits for real: it is there after a close and reopen,
        // and nothing of the failed one is.
        {
            Transaction tx(db);
            add(db, "next", 1);
            tx.commit();
        }
        QVERIFY(!db.inTransaction());
        const QString path = db.path();
        db.close();
        QCOMPARE(db.open(path, false), 0);
        QCOMPARE(rows(db, "lost"), 0);
        QCOMPARE(rows(db, "next"), 1);
        QCOMPARE(rows(db, "before"), 1);
    }

    void lostSavepointTakesTheWholeTransaction()
    {
        test::DataRoot root;
        root.openAll();
        Db& db = app().JobDB;
        Transaction outer(db);
        add(db, "outer", 1);
        {
            Transaction inner(db);
            add(db, "inner", 1);
            // Something ends the transaction behind the savepoint's back.
            QSqlQuery(db.handle()).exec("ROLLBACK");
            QVERIFY_THROWS_EXCEPTION(PlenaraError, inner.commit());
        }
        QVERIFY(!db.inTransaction());
        // Nothing may run outside the transaction the caller believes it is in.
        QVERIFY_THROWS_EXCEPTION(PlenaraError, add(db, "outer", 2));
        QVERIFY_THROWS_EXCEPTION(PlenaraError, outer.commit());
        QCOMPARE(db.scalar("SELECT count(*) FROM nodes").toInt(), 0);
    }

    void failedInnerStepKeepsTheOuterWork()
    {
        test::DataRoot root;
        root.openAll();
        Db& db = app().JobDB;
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON nodes WHEN NEW.Job='bad' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        Transaction outer(db);
        add(db, "good", 1);
        try {
            Transaction inner(db);
            add(db, "good", 2);
            add(db, "bad", 1);
            inner.commit();
        } catch (const PlenaraError&) {
        }
        QVERIFY(db.inTransaction());
        outer.commit();
        QVERIFY(!db.inTransaction());
        QCOMPARE(rows(db, "good"), 1);
    }

    void closedConnectionNeverCommits()
    {
        test::DataRoot root;
        root.openAll();
        Db& db = app().JobDB;
        const QString path = db.path();
        Transaction tx(db);
        add(db, "gone", 1);
        db.close();
        QCOMPARE(db.open(path, false), 0);
        QVERIFY_THROWS_EXCEPTION(PlenaraError, tx.commit());
        QCOMPARE(rows(db, "gone"), 0);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "testtransaction.moc"
