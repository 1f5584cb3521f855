// The error log is the only trace a trapped failure leaves, so its line must come
// out exactly, one per failure, and logging must never fail the caller. What the user
// reads about a failed write or read is worded in one place: a busy, read-only or
// full database said as a lower-case fragment with nothing to do, or as the
// statement that failed, left the user without a next step. SQLite's code is sorted
// into a kind once, extended codes (517, 778) and code 26 included.
#include "support/TestSupport.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Trap.h"

#include <QDir>
#include <QSqlError>
#include <QtTest>

using namespace plenara;

class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test function, so each test starts with the same locale and clock
    // however the previous one ended.
    void init()
    {
        // The expected log lines use US month/day/year order and a 12-hour clock with AM/PM, so
        // the default locale is pinned to keep that form on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A fixed clock makes the time stamp at the head of each log line predictable, so whole
        // lines can be compared exactly.
        SetErrorLogClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)); });
    }
    // Runs after every test function and passes an empty function, so the fixed clock set in init
    // is not left in place once the test ends.
    void cleanup() { SetErrorLogClock({}); }

    // LogError takes number, description, source, form and procedure, but the line puts form and
    // procedure first; the whole entry sits in double quotes after the time stamp, fields are
    // joined by " - ", and the line ends in CR LF.
    void lineByteForByte()
    {
        test::DataRoot root;
        LogError("3021", "No current record.", "DAO.Recordset", "modMain", "LoadJob()");
        QCOMPARE(test::ErrorLogText(),
                 QString("\"12/13/26 2:05:09 PM - Form: modMain - Procedure: LoadJob() - Errnum: 3021"
                         " - Errdesc: No current record. - Source: DAO.Recordset\"\r\n"));
    }

    // Two calls give two lines in call order; a negative number stays as its text and double
    // quotes inside the description are written unchanged.
    void quotesAndNegativeNumbersAsGiven()
    {
        test::DataRoot root;
        LogError("-2147217900", "Syntax error near \"x\"", "src", "frmMain", "MDIForm_Load()");
        LogError("5", "second", "src", "modMain", "MakeTree()");
        // The log ends in CR LF, so a plain split would leave an empty last piece; SkipEmptyParts
        // drops it so the count is exactly two.
        const QStringList lines = test::ErrorLogText().split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(" - Errnum: -2147217900 - Errdesc: Syntax error near \"x\" - Source: src\""));
        QVERIFY(lines[1].endsWith("Procedure: MakeTree() - Errnum: 5 - Errdesc: second - Source: src\""));
    }

    // With the data folder deleted, LogError must neither recreate the folder nor throw: the test
    // passes only if the call returns normally and no error.log appears.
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

    // Trap runs the lambda; on a thrown PlenaraError it logs the error's number, text and source
    // under the form and procedure labels, then returns the given failure value (false here).
    void trapLogsUnderItsLabelAndReturnsFailureValue()
    {
        test::DataRoot root;
        const bool r = Trap(QStringLiteral("modMain"), QStringLiteral("SaveJob()"), false,
                            []() -> bool { throw PlenaraError(3022, "duplicate", "SQLite(19)"); });
        QVERIFY(!r);
        QVERIFY(test::ErrorLogText().contains("Form: modMain - Procedure: SaveJob() - Errnum: 3022 - Errdesc: duplicate - Source: SQLite(19)"));
    }

    // Each row names the failure to stage, whether the wording names the file, and the exact
    // sentence expected; the same busy tail is shared by the plain and the named row.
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
    // Each row stages one failure, then tries an insert of 200000 characters; failureText gets no
    // exception object, so the wording comes from what the failed call left behind.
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
        // A second writable connection to the same file takes the write lock with BEGIN IMMEDIATE,
        // so the job connection's insert finds the file busy.
        if (failure == "busy") {
            QCOMPARE(other.open(job.path(), false), 0);
            other.exec("BEGIN IMMEDIATE");
        } else if (failure == "read-only") {
            // The second argument is true here and false in the busy row; the insert goes through
            // this read-only connection, yet the wording still speaks of the job database because
            // failureText is asked about DbFile::Job.
            QCOMPARE(other.open(job.path(), true), 0);
            target = &other;
        } else if (failure == "full") {
            // Capping max_page_count at the current page_count stops the file from growing: if the
            // file has 12 pages the cap becomes 12, and the large insert needs new pages, so the
            // write fails as a full disk.
            job.scalar("PRAGMA max_page_count=" + job.scalar("PRAGMA page_count").toString());
        } else if (failure == "refused") {
            // The trigger raises ABORT before every insert on nodes, so the database itself
            // refuses the row.
            job.exec("CREATE TRIGGER refuse BEFORE INSERT ON nodes BEGIN SELECT RAISE(ABORT, 'no'); END");
        } else if (failure == "closed") {
            // other was never opened, so the insert goes to a connection that is not open.
            target = &other;
        }
        try {
            // A PlenaraError raised by the program with its own message is expected back word for
            // word, not replaced by a stock sentence.
            if (failure == "own")
                throw PlenaraError(err::Database, "The values on screen could not be stored.");
            // The 200000-character value is what needs new pages in the full-disk row; in every
            // row the call must throw, or QFAIL ends the test.
            target->exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('working', 99, 'runout', ?)",
                         {QString(200000, QChar('x'))});
            QFAIL("the write did not fail");
        } catch (...) {
            QCOMPARE(failureText(DbFile::Job, withFileName ? Naming::WithFileName : Naming::Plain), said);
        }
    }

    // SQLite's code as the driver hands it over, extended codes included, sorted
    // into a kind where the failure is raised; the words read from that kind, for a
    // failed write or read. The code reaches the error log as the source.
    void failureIsSortedByItsCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("reason");
        const QString busy = "The job database is in use by another program. Close the other program and try again.";
        const QString busyReason = "the database is busy: another program is using it";
        const QString io = "The job database could not be read or written. Check the disk and try again.";
        const QString ioReason = "the database file could not be read or written";
        const QString damaged = "The job database is damaged. Start the program again to have it repaired.";
        const QString damagedReason = "the database file is damaged";
        const QString refused = "The job database refused the change. The error log holds the details.";
        // Codes 5 and 517 fall into one busy kind, and the busy wording is the same for a read and
        // a write.
        QTest::newRow("5 busy") << 5 << "database is locked" << false << busy << busyReason;
        QTest::newRow("517 busy snapshot, on a read") << 517 << "database is locked" << true << busy << busyReason;
        // A table locked inside the program's own connection is no other program's doing.
        QTest::newRow("6 locked within the program")
            << 6 << "database table is locked" << false
            << "The job database could not be changed while another step of this program was still using it. Try "
               "again; if it fails again, start the program again."
            << "a table was still in use by another step of this program";
        // Same kind as code 6, but with Step::Read the sentence says "read" where the write row
        // says "changed".
        QTest::newRow("262 locked shared cache, on a read")
            << 262 << "database table is locked" << true
            << "The job database could not be read while another step of this program was still using it. Try "
               "again; if it fails again, start the program again."
            << "a table was still in use by another step of this program";
        QTest::newRow("8 read-only")
            << 8 << "attempt to write a readonly database" << false
            << "The job database is read-only. The file cannot be written; check its permissions."
            << "the database file cannot be written";
        // Moved or replaced while open: no permission to check.
        QTest::newRow("1032 moved while open")
            << 1032 << "attempt to write a readonly database" << false
            << "The job database was moved or replaced while it was open. Start the program again to open the file "
               "that stands there now."
            << "the database file was moved or replaced while it was open";
        // A hot journal that a read-only connection may not roll back.
        QTest::newRow("776 left in the middle of a change, on a read")
            << 776 << "attempt to write a readonly database" << true
            << "The job database was left in the middle of a change. It can be read once the program that was "
               "writing it has finished or undone that change."
            << "the file was left in the middle of a change";
        // Codes 10 and 778 share one I/O kind, and its wording does not change between a read and
        // a write.
        QTest::newRow("10 I/O error") << 10 << "disk I/O error" << true << io << ioReason;
        QTest::newRow("778 failed write") << 778 << "disk I/O error" << false << io << ioReason;
        QTest::newRow("11 corrupt") << 11 << "database disk image is malformed" << true << damaged << damagedReason;
        // Not SQLite at all, or a damaged header: no promise of a repair that may not come.
        QTest::newRow("26 not a database")
            << 26 << "file is not a database" << false
            << "The job database is not a database, or its header is damaged. Start the program again: it checks "
               "the file and mends a damaged header if it can."
            << "the file is not a database, or its header is damaged";
        QTest::newRow("13 full") << 13 << "database or disk is full" << false
                                 << "The disk is full. Free some disk space and try again." << "the disk is full";
        QTest::newRow("14 cannot open")
            << 14 << "unable to open database file" << false
            << "The job database cannot be opened. Check that its folder can be written and try again."
            << "the database file cannot be opened";
        // A write that meets no table had no change refused.
        QTest::newRow("missing table, written")
            << 1 << "no such table: nodes" << false
            << "The job database lacks a table that this program uses. The error log holds the details."
            << "a table that this program reads is missing";
        // Code 1 alone does not settle the kind: the database message decides between a missing
        // table and a missing column, and the step picks "uses" for a write or "reads" for a read.
        QTest::newRow("missing table, read")
            << 1 << "no such table: nodes" << true
            << "The job database lacks a table that this program reads. The error log holds the details."
            << "a table that this program reads is missing";
        QTest::newRow("missing column, read")
            << 1 << "no such column: CFM" << true
            << "The job database lacks a column that this program reads. The error log holds the details."
            << "a column that this program reads is missing";
        // Code 1811 is a trigger abort on a write and reads as a refused change.
        QTest::newRow("1811 trigger, written") << 1811 << "no" << false << refused << "the database refused the request";
        // A refusal met on a read is worded as a refused request rather than a refused change.
        QTest::newRow("19 constraint, read")
            << 19 << "UNIQUE constraint failed" << true
            << "The job database refused the request. The error log holds the details."
            << "the database refused the request";
    }
    // RaiseSqlError turns a QSqlError and its statement into a PlenaraError; the test then checks
    // the user's wording, the short reason, the kept SQLite code and the log line written from
    // that one error.
    void failureIsSortedByItsCode()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, read);
        QFETCH(QString, said);
        QFETCH(QString, reason);
        test::DataRoot root;
        try {
            // Qt's QSqlError takes driver text, database text, error type and native code in that
            // order; the native code carries the SQLite number as text, as the driver hands it
            // over.
            RaiseSqlError(QSqlError("Unable to fetch row", message, QSqlError::StatementError, QString::number(code)),
                          "SELECT CFM FROM nodes");
        } catch (const PlenaraError& e) {
            QCOMPARE(failureText(DbFile::Job, Naming::Plain, read ? Step::Read : Step::Write), said);
            QCOMPARE(PlainReason(e), reason);
            // The integer comes back unchanged, so extended codes such as 517 or 1032 are kept
            // whole, not cut down to their base code.
            QCOMPARE(e.sqliteCode(), code);
            // LogException logs the exception being handled under the given form and procedure
            // labels.
            LogException("modMain", "X()");
        }
        // The logged description joins the statement, a colon, the database message and the driver
        // text; the source names the code, for example SQLite(778).
        QVERIFY(test::ErrorLogText().contains(
            QString(" - Errdesc: SELECT CFM FROM nodes: %1 Unable to fetch row - Source: SQLite(%2)\"").arg(message).arg(code)));
    }
};

// Runs the tests without a GUI application, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestErrorLog)
#include "testerrorlog.moc"
