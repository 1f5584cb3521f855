// The error log is the only trace a trapped failure leaves, so its line must come
// out exactly, one per failure, and logging must never fail the caller. What the user
// reads about a failed write is worded in one place: a busy, read-only or full
// database said as a lower-case fragment with nothing to do, or as the statement
// that failed, left the user without a next step.
#include "support/TestSupport.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Trap.h"

#include <QDir>
#include <QtTest>

using namespace plenara;

class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetErrorLogClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)); });
    }
    void cleanup() { SetErrorLogClock({}); }

    void lineByteForByte()
    {
        test::DataRoot root;
        LogError("3021", "No current record.", "DAO.Recordset", "modMain", "LoadJob()");
        QCOMPARE(test::ErrorLogText(),
                 QString("\"12/13/26 2:05:09 PM - Form: modMain - Procedure: LoadJob() - Errnum: 3021"
                         " - Errdesc: No current record. - Source: DAO.Recordset\"\r\n"));
    }

    void quotesAndNegativeNumbersAsGiven()
    {
        test::DataRoot root;
        LogError("-2147217900", "Syntax error near \"x\"", "src", "frmMain", "MDIForm_Load()");
        LogError("5", "second", "src", "modMain", "MakeTree()");
        const QStringList lines = test::ErrorLogText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(" - Errnum: -2147217900 - Errdesc: Syntax error near \"x\" - Source: src\""));
        QVERIFY(lines[1].endsWith("Procedure: MakeTree() - Errnum: 5 - Errdesc: second - Source: src\""));
    }

    void missingFolderLeavesNoTrace()
    {
        test::DataRoot root;
        const QString folder = app().DataFolder;
        QVERIFY(QDir(folder).removeRecursively());
        LogError("1", "lost", "src", "modMain", "X()");
        QVERIFY(!QFileInfo::exists(folder + "/error.log"));
        // A trapped procedure still leaves with its failure value.
        const int r = Trap(QStringLiteral("modMain"), QStringLiteral("X()"), -1,
                           []() -> int { throw PlenaraError(5, "boom"); });
        QCOMPARE(r, -1);
    }

    void trapLogsUnderItsLabelAndReturnsFailureValue()
    {
        test::DataRoot root;
        const bool r = Trap(QStringLiteral("modMain"), QStringLiteral("SaveJob()"), false,
                            []() -> bool { throw PlenaraError(3022, "duplicate", "SQLite(19)"); });
        QVERIFY(!r);
        QVERIFY(test::ErrorLogText().contains("Form: modMain - Procedure: SaveJob() - Errnum: 3022 - Errdesc: duplicate - Source: SQLite(19)"));
    }

    void failedWriteIsWorded_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("withFileName");
        QTest::addColumn<QString>("said");
        const QString busy = " is in use by another program. Close the other program and try again.";
        QTest::newRow("another program holds the file") << "busy" << false << "The job database" + busy;
        QTest::newRow("the same, naming the file") << "busy" << true << "The job database loaddata.mdb" + busy;
        QTest::newRow("read-only file")
            << "read-only" << false << "The job database is read-only. The file cannot be written; check its permissions.";
        QTest::newRow("disk full") << "full" << false << "The disk is full. Free some disk space and try again.";
        QTest::newRow("refused by the database")
            << "refused" << false << "The job database refused the change. The error log holds the details.";
        QTest::newRow("database closed") << "closed" << false << "The job database is not open. Start the program again.";
        QTest::newRow("the program's own words")
            << "own" << false << "The values on screen could not be stored.";
    }
    void failedWriteIsWorded()
    {
        QFETCH(QString, failure);
        QFETCH(bool, withFileName);
        QFETCH(QString, said);
        test::DataRoot root;
        root.openAll();
        Db& job = app().JobDB;
        Db other("other");
        Db* target = &job;
        if (failure == "busy") {
            QCOMPARE(other.open(job.path(), false), 0);
            other.exec("BEGIN IMMEDIATE");
        } else if (failure == "read-only") {
            QCOMPARE(other.open(job.path(), true), 0);
            target = &other;
        } else if (failure == "full") {
            job.scalar("PRAGMA max_page_count=" + job.scalar("PRAGMA page_count").toString());
        } else if (failure == "refused") {
            job.exec("CREATE TRIGGER refuse BEFORE INSERT ON nodes BEGIN SELECT RAISE(ABORT, 'no'); END");
        } else if (failure == "closed") {
            target = &other;
        }
        try {
            if (failure == "own")
                throw PlenaraError(err::Database, "The values on screen could not be stored.");
            target->exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('working', 99, 'runout', ?)",
                         {QString(200000, QChar('x'))});
            QFAIL("the write did not fail");
        } catch (...) {
            QCOMPARE(failureText(DbFile::Job, withFileName ? Naming::WithFileName : Naming::Plain), said);
        }
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "testerrorlog.moc"
