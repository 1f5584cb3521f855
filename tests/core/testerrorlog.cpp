// The error log is the only trace a trapped failure leaves, so its line must come
// out exactly, one per failure, and logging must never fail the caller.
#include "support/TestSupport.h"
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
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "testerrorlog.moc"
