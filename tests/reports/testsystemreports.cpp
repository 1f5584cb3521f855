// The design-data page and the breakdown of one system. Guards against: a TEL sum
// that fails or prints "0" on an empty side, a friction rate rounded the wrong
// way, printed when it is stale or as "0" where it rounds to none, Null columns printed as "0", entries at the
// wrong tops or indentation, the left-out subtrees listed, a breakdown entry cut
// in two across pages, a malformed tree (a node met twice) walked for ever or
// losing the entries already built, and a failed read logged without SQLite's code.
#include "ReportJob.h"
#include "reports/ReportRun.h"
#include "reports/arBreakDowns.h"
#include "reports/arSystemReport.h"

#include <QTest>

using namespace plenara;
using namespace plenara::report;
using namespace plenara::test;

namespace {

std::shared_ptr<arSystemReport> designData(int node)
{
    auto r = std::make_shared<arSystemReport>();
    r->RptNode = QString::number(node);
    return r;
}

std::shared_ptr<arBreakDowns> breakdown(int node)
{
    auto r = std::make_shared<arBreakDowns>();
    r->RptNode = QString::number(node);
    return r;
}

// The entries' labels of one kind in the Detail section, in the order added.
QList<const Label*> entries(const arBreakDowns& r, const QString& name)
{
    QList<const Label*> out;
    for (const auto& c : r.Detail.controls())
        if (c->Name == name)
            out << static_cast<const Label*>(c.get());
    return out;
}

} // namespace

class TestSystemReports : public QObject {
    Q_OBJECT
private slots:
    void designDataValues()
    {
        ReportJob j;
        j.twoSystems();
        const Document d = LayOut(designData(1));
        auto t = [&](const char* name) { return d.find(0, QString::fromLatin1(name))->text; };
        QCOMPARE(d.pageCount(), 1);
        QCOMPARE(t("Label4"), QStringLiteral("Alpha Design Data"));
        QCOMPARE(t("lblESP"), QStringLiteral("0.5"));
        QCOMPARE(t("lblCFM"), QStringLiteral("1200"));
        QCOMPARE(t("lbl1"), QStringLiteral("0.2"));
        QCOMPARE(t("lbl8"), QStringLiteral("0.03"));
        QCOMPARE(t("lbl7"), QStringLiteral("0.25"));
        QCOMPARE(t("lbl14"), QStringLiteral("0.25"));
        QCOMPARE(t("lbl15"), QStringLiteral("245"));
        QCOMPARE(t("lbl16"), QStringLiteral("150"));
        QCOMPARE(t("lbl17"), QStringLiteral("95"));
        QCOMPARE(t("lbl18"), QStringLiteral("0.083"));
        // Losses never entered print nothing, not "0".
        QCOMPARE(t("lbl2"), QString());
        QCOMPARE(t("lbl13"), QString());
        QVERIFY(d.find(0, QStringLiteral("Label68"))->text.startsWith(QStringLiteral("*Calculations are based")));
    }

    void emptySideOfTheTel()
    {
        ReportJob j;
        j.rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|ASP|TotalSATEL|TotalRATEL|FR
            1|~|system|Alpha|0.25|150|~|0.1
        )"));
        const Document d = LayOut(designData(1));
        QCOMPARE(d.find(0, QStringLiteral("lbl15"))->text, QStringLiteral("150"));
        QCOMPARE(d.find(0, QStringLiteral("lbl16"))->text, QStringLiteral("150"));
        QCOMPARE(d.find(0, QStringLiteral("lbl17"))->text, QString());
        QCOMPARE(d.find(0, QStringLiteral("lbl18"))->text, QStringLiteral("0.1"));
        QCOMPARE(ErrorLogText(), QString());
    }

    void frictionRate_data()
    {
        QTest::addColumn<QString>("asp");
        QTest::addColumn<QString>("fr");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three places") << "0.25" << "0.0833333" << "0.083";
        QTest::newRow("no trailing zero") << "0.25" << "0.08" << "0.08";
        QTest::newRow("half to even") << "0.25" << "0.0825" << "0.082";
        QTest::newRow("empty") << "0.25" << "~" << "";
        QTest::newRow("stale: no ASP") << "0" << "0.1" << "";
        QTest::newRow("stale: ASP below 0") << "-0.1" << "0.1" << "";
        QTest::newRow("stored in exponent form") << "0.25" << "8.33e-02" << "0.083";
        // Over 245 ft: a rate that rounds to 0 at 3 places is none, never "0".
        QTest::newRow("rounds to 0") << "0.0012" << "0.0004897959" << "";
        QTest::newRow("half of 0.001") << "0.001225" << "0.0005" << "";
        QTest::newRow("just above half of 0.001") << "0.0012251" << "0.001" << "0.001";
    }
    void frictionRate()
    {
        QFETCH(QString, asp);
        QFETCH(QString, fr);
        ReportJob j;
        j.rows(QStringLiteral("Node|Parent|Tag|Name|ASP|TotalSATEL|TotalRATEL|FR\n1|~|system|Alpha|%1|150|95|%2")
                   .arg(asp, fr));
        QTEST(LayOut(designData(1)).find(0, QStringLiteral("lbl18"))->text, "shown");
    }

    void staleRateWithoutLength()
    {
        ReportJob j;
        j.rows(QStringLiteral("Node|Parent|Tag|Name|ASP|TotalSATEL|TotalRATEL|FR\n1|~|system|Alpha|0.25|0|0|0.1"));
        QCOMPARE(LayOut(designData(1)).find(0, QStringLiteral("lbl18"))->text, QString());
    }

    void unknownSystemIsLoggedAndKeepsTheDesignTexts()
    {
        ReportJob j;
        j.twoSystems();
        const Document d = LayOut(designData(99));
        QCOMPARE(d.find(0, QStringLiteral("Label4"))->text, QStringLiteral("Residential Duct Design"));
        QCOMPARE(d.find(0, QStringLiteral("lblESP"))->text, QStringLiteral("0"));
        QVERIFY(ErrorLogText().contains(QStringLiteral("Form: arSystemReport - Procedure: ReportStart()")));
    }

    void breakdownEntries()
    {
        ReportJob j;
        j.twoSystems();
        auto r = breakdown(1);
        const Document d = LayOut(r);
        const auto names = entries(*r, QStringLiteral("EntryName"));
        QCOMPARE(names.size(), 4);
        QCOMPARE(names[0]->Caption, QStringLiteral("Alpha"));
        QCOMPARE(names[1]->Caption, QStringLiteral("    Supply Trunk ST- 01"));
        QCOMPARE(names[2]->Caption, QStringLiteral("        SR-01 Bath"));
        QCOMPARE(names[3]->Caption, QStringLiteral("        SR-02 Den"));
        QList<int> tops;
        for (const Label* l : names)
            tops << l->Top;
        QCOMPARE(tops, QList<int>({1140, 1680, 2220, 2760}));
        QCOMPARE(r->Detail.Height, 3600);
        QCOMPARE(d.find(0, QStringLiteral("Label4"))->text, QStringLiteral("Alpha Breakdown"));

        // The value line under each name; a system shows no TEL and no airflow.
        const auto tel = entries(*r, QStringLiteral("EntryTEL"));
        const auto cfm = entries(*r, QStringLiteral("EntryCFM"));
        const auto size = entries(*r, QStringLiteral("EntrySize"));
        QCOMPARE(tel[0]->Caption, QString());
        QCOMPARE(cfm[0]->Caption, QString());
        QCOMPARE(tel[2]->Caption, QStringLiteral("TEL = 150"));
        QCOMPARE(cfm[2]->Caption, QStringLiteral("100"));
        QCOMPARE(tel[2]->Top, 2220 + 270);
        QCOMPARE(entries(*r, QStringLiteral("EntryVelocity"))[1]->Caption, QStringLiteral("1145"));
        QCOMPARE(entries(*r, QStringLiteral("EntryFinalDia"))[1]->Caption, QStringLiteral("9"));
        QCOMPARE(size[1]->Caption, QStringLiteral("8 x 10"));
        QCOMPARE(size[0]->Caption, QString());
    }

    void systemWithoutItemsKeepsItsDesignHeight()
    {
        ReportJob j;
        j.rows(QStringLiteral("Node|Parent|Tag|Name|DuctDia\n1|~|system|Solo|5"));
        auto r = breakdown(1);
        LayOut(r);
        QCOMPARE(entries(*r, QStringLiteral("EntryName")).size(), 1);
        QCOMPARE(entries(*r, QStringLiteral("EntryDuctDia"))[0]->Caption, QStringLiteral("5"));
        QCOMPARE(r->Detail.Height, 2595);
    }

    void leftOutItemsAndTheirSubtrees()
    {
        ReportJob j;
        j.rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|nameprefix|DuctWidth|ductlength
            1|~|system|Alpha||~|~
            2|1|trunk|Trunk||8|~
            3|2|vent|Vent||~|~
            4|3|runout|Under vent||~|~
            5|2|inf|Leak||~|~
            6|2|duct|Duct||~|~
            7|2|runout|Bed|SR-01|~|~
        )"));
        auto r = breakdown(1);
        LayOut(r);
        QStringList names;
        for (const Label* l : entries(*r, QStringLiteral("EntryName")))
            names << l->Caption.trimmed();
        QCOMPARE(names, QStringList({"Alpha", "Trunk", "SR-01 Bed"}));
        // A height without a width is no size: nothing, never "8 x ".
        QCOMPARE(entries(*r, QStringLiteral("EntrySize"))[1]->Caption, QString());
    }

    // A long system runs over three pages; every entry stays whole on its page.
    void longSystemPaginatesWholeEntries()
    {
        ReportJob j;
        QString rows = QStringLiteral("Node|Parent|Tag|Name|CFM\n1|~|system|Long|~\n2|1|trunk|Trunk|900\n");
        for (int i = 0; i < 60; ++i)
            rows += QStringLiteral("%1|2|runout|Room %2|90\n").arg(100 + i).arg(i, 2, 10, QLatin1Char('0'));
        j.rows(rows);
        const Document d = LayOut(breakdown(1));
        QCOMPARE(d.pageCount(), 3);
        int seen = 0;
        for (int p = 0; p < d.pageCount(); ++p) {
            const auto names = d.findAll(p, QStringLiteral("EntryName"));
            const auto values = d.findAll(p, QStringLiteral("EntryCFM"));
            const auto lines = d.findAll(p, QStringLiteral("EntryLine"));
            QCOMPARE(names.size(), values.size());
            QCOMPARE(names.size(), lines.size());
            for (size_t i = 0; i < names.size(); ++i) {
                QCOMPARE(values[i]->rect.top(), names[i]->rect.top() + 270);
                QCOMPARE(lines[i]->line.y1(), names[i]->rect.top());
                QVERIFY(values[i]->rect.bottom() < 15840 - 360);
            }
            seen += int(names.size());
        }
        QCOMPARE(seen, 62);
        QCOMPARE(d.find(1, QStringLiteral("EntryName"))->rect.top(), 360);
    }

    // A node that is its own ancestor: the walk stops there, logs it under the
    // breakdown, and what was built prints.
    void nodeMetTwiceStopsTheWalk()
    {
        ReportJob j;
        j.rows(QStringLiteral(R"(
            Node|Parent|Tag|Name
            1|~|system|Alpha
            2|1|trunk|A trunk
            3|2|runout|Bed
        )"));
        // Make the runout the trunk's parent as well: 2 -> 3 -> 2.
        app().JobDB.exec(QStringLiteral("UPDATE nodes SET Parent=3 WHERE Node=2 AND Job='working'"));
        app().JobDB.exec(QStringLiteral("INSERT INTO nodes (Job, Node, Parent, Tag, Name) VALUES ('working', 4, 1, 'trunk', 'B trunk')"));
        app().JobDB.exec(QStringLiteral("UPDATE nodes SET Parent=1 WHERE Node=3 AND Job='working'"));
        app().JobDB.exec(QStringLiteral("UPDATE nodes SET Parent=3 WHERE Node=1 AND Job='working'"));
        auto r = breakdown(1);
        const Document d = LayOut(r);
        QStringList names;
        for (const Label* l : entries(*r, QStringLiteral("EntryName")))
            names << l->Caption.trimmed();
        QCOMPARE(names, QStringList({"Alpha", "B trunk", "Bed", "A trunk"}));
        QCOMPARE(d.texts(0).filter(QStringLiteral("Bed")).size(), 1);
        QVERIFY(ErrorLogText().contains(QStringLiteral("Form: arBreakDowns - Procedure: ReportStart()")));
        QVERIFY(ErrorLogText().contains(QStringLiteral("Node 1 is met twice")));
    }

    // The breakdown's read of the job fails: the log keeps SQLite's code, not a
    // name of the program's own.
    void failedReadKeepsSqlitesCode()
    {
        ReportJob j;
        j.twoSystems();
        app().JobDB.exec(QStringLiteral("ALTER TABLE nodes DROP COLUMN ductlength"));
        LayOut(breakdown(1));
        const QString log = ErrorLogText();
        QVERIFY2(log.contains(QStringLiteral("Form: arBreakDowns - Procedure: ReportStart()")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("no such column: ductlength")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(" - Source: SQLite(1)\"")), qPrintable(log));
    }
};

QTEST_MAIN(TestSystemReports)
#include "testsystemreports.moc"
