// The report engine on small layouts of the test's own. Guards against: an entry
// cut in two by a page end, a page break that leaves an empty page or none, a
// sub-report that does not push what follows it down, page numbers that restart
// or skip, a header or footer missing from a page, a report that closed itself
// still showing pages, a failing event that loses what was laid out or goes
// unlogged, and pages not cut again for another paper.
#include "core/Errors.h"
#include "reports/ReportRun.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace plenara;
using namespace plenara::report;
using namespace plenara::test;

namespace {

Label* addLabel(Section& s, const QString& name, int top, const QString& text, int height = 270, int group = 0)
{
    Label* l = s.add<Label>(name);
    l->Top = top;
    l->Left = 90;
    l->width = 3000;
    l->Height = height;
    l->Caption = text;
    l->KeepGroup = group;
    return l;
}

// A frame with a header line and a footer that numbers its pages.
class Frame : public Report {
public:
    Frame() : Report(QStringLiteral("arFrame"))
    {
        PageHeader.Height = 600;
        addLabel(PageHeader, QStringLiteral("Head"), 100, QStringLiteral("Company"));
        PageFooter.Height = 400;
        number = addLabel(PageFooter, QStringLiteral("PageNo"), 60, QString());
    }
    void PageFooter_BeforePrint() override { number->Caption = QStringLiteral("Page %1").arg(pageNumber()); }
    Label* number;
};

// Entries of two lines each, every entry one keep group.
class Entries : public Report {
public:
    Entries(int count, QString failAt = {}) : Report(QStringLiteral("arEntries")), m_count(count), m_failAt(std::move(failAt)) {}
    void ActiveReport_ReportStart() override
    {
        ++starts;
        for (int i = 0; i < m_count; ++i) {
            if (QString::number(i) == m_failAt)
                throw PlenaraError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("test"));
            addLabel(Detail, QStringLiteral("Name%1").arg(i), 540 * i, QStringLiteral("entry %1").arg(i), 270, i + 1);
            addLabel(Detail, QStringLiteral("Value%1").arg(i), 540 * i + 270, QStringLiteral("value %1").arg(i), 270, i + 1);
        }
    }
    int starts = 0;

private:
    int m_count;
    QString m_failAt;
};

class Closing : public Report {
public:
    Closing() : Report(QStringLiteral("arClosing")) { addLabel(Detail, QStringLiteral("X"), 0, QStringLiteral("x")); }
    void ActiveReport_ReportStart() override { Close(); }
};

// Puts the sub-reports into the frame the way the report assembly does.
std::shared_ptr<Frame> framed(const std::vector<std::shared_ptr<Report>>& subs)
{
    auto f = std::make_shared<Frame>();
    int top = 0;
    for (size_t j = 0; j < subs.size(); ++j) {
        auto* s = f->Detail.add<Subreport>(QStringLiteral("SubRp%1").arg(j));
        s->Top = top;
        s->Height = 10;
        s->object = subs[j];
        s->CanGrow = true;
        top += s->Height + 50;
        if (j + 1 < subs.size())
            f->Detail.add<PageBreak>()->Top = top;
    }
    return f;
}

// The page on which the named item stands, or -1.
int pageOfItem(const Document& d, const QString& name)
{
    for (int p = 0; p < d.pageCount(); ++p)
        if (d.find(p, name))
            return p;
    return -1;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void init() { m_root = std::make_unique<DataRoot>(); }
    void cleanup() { m_root.reset(); }

    void pagesNeverSplitAnEntry()
    {
        auto entries = std::make_shared<Entries>(70);
        const Document d = LayOut(framed({entries}));
        // Body: 15840 - 2 * 360 - 600 - 400 = 14120 twips, 26 entries of 540.
        QCOMPARE(d.pageCount(), 3);
        const int bodyTop = 360 + 600, bodyBottom = 15840 - 360 - 400;
        for (int i = 0; i < 70; ++i) {
            const int p = pageOfItem(d, QStringLiteral("Name%1").arg(i));
            QVERIFY(p >= 0);
            QCOMPARE(pageOfItem(d, QStringLiteral("Value%1").arg(i)), p);
            const PageItem* value = d.find(p, QStringLiteral("Value%1").arg(i));
            QVERIFY(d.find(p, QStringLiteral("Name%1").arg(i))->rect.top() >= bodyTop);
            QVERIFY(value->rect.top() + value->rect.height() <= bodyBottom);
        }
        // The second page starts with the first entry that did not fit, at the body's top.
        QCOMPARE(d.find(1, QStringLiteral("Name26"))->rect.top(), bodyTop);
        for (int p = 0; p < 3; ++p) {
            QCOMPARE(d.find(p, QStringLiteral("Head"))->text, QStringLiteral("Company"));
            QCOMPARE(d.find(p, QStringLiteral("PageNo"))->text, QStringLiteral("Page %1").arg(p + 1));
        }
    }

    void breaksBetweenSubreportsAndNoneAfterTheLast()
    {
        auto a = std::make_shared<Entries>(2), b = std::make_shared<Entries>(30), c = std::make_shared<Entries>(1);
        const Document d = LayOut(framed({a, b, c}));
        // a on page 1; b fills page 2 and runs onto page 3; c starts page 4; no page after it.
        QCOMPARE(d.pageCount(), 4);
        QCOMPARE(d.texts(0).filter(QStringLiteral("entry")), QStringList({"entry 0", "entry 1"}));
        QCOMPARE(d.texts(1).first(), QStringLiteral("Company"));
        QCOMPARE(d.texts(1).at(1), QStringLiteral("entry 0"));
        QCOMPARE(d.texts(3).filter(QStringLiteral("entry")), QStringList({"entry 0"}));
        QCOMPARE(d.find(3, QStringLiteral("PageNo"))->text, QStringLiteral("Page 4"));
        QCOMPARE(a->starts + b->starts + c->starts, 3);
    }

    void growingSubreportPushesWhatFollowsDown()
    {
        auto f = std::make_shared<Frame>();
        auto* s = f->Detail.add<Subreport>(QStringLiteral("Sub"));
        s->Top = 100;
        s->Height = 10;
        s->object = std::make_shared<Entries>(3); // 1620 high
        s->CanGrow = true;
        addLabel(f->Detail, QStringLiteral("After"), 200, QStringLiteral("after"));
        const Document d = LayOut(f);
        QCOMPARE(d.pageCount(), 1);
        QCOMPARE(d.find(0, QStringLiteral("Name0"))->rect.top(), 960 + 100);
        QCOMPARE(d.find(0, QStringLiteral("After"))->rect.top(), 960 + 200 + 1620 - 10);
    }

    void emptyBodyStillGivesOneFramedPage()
    {
        const Document d = LayOut(std::make_shared<Frame>());
        QCOMPARE(d.pageCount(), 1);
        QCOMPARE(d.texts(0), QStringList({"Company", "Page 1"}));
    }

    void reportClosedFromItsStartHasNoPages()
    {
        const Document d = LayOut(std::make_shared<Closing>());
        QVERIFY(d.closed);
        QCOMPARE(d.pageCount(), 0);
    }

    void failingStartIsLoggedAndWhatWasLaidOutShows()
    {
        const Document d = LayOut(framed({std::make_shared<Entries>(5, QStringLiteral("3"))}));
        QCOMPARE(d.texts(0).filter(QStringLiteral("entry")), QStringList({"entry 0", "entry 1", "entry 2"}));
        QVERIFY(ErrorLogText().contains(QStringLiteral("Form: arEntries - Procedure: ReportStart()")));
        QVERIFY(ErrorLogText().contains(QStringLiteral("Invalid procedure call")));
    }

    void anotherPaperCutsThePagesAgain()
    {
        auto entries = std::make_shared<Entries>(30);
        ReportRun run(framed({entries}));
        const Document letter = run.layOut();
        PageGeometry legal;
        legal.pageSize = QPageSize(QPageSize::Legal);
        legal.height = 20160;
        const Document longer = run.layOut(legal);
        QCOMPARE(letter.pageCount(), 2);
        QCOMPARE(longer.pageCount(), 1);
        QCOMPARE(entries->starts, 1); // the events ran once; only the pages were cut again
        QCOMPARE(longer.find(0, QStringLiteral("PageNo"))->rect.top(), 20160 - 360 - 400 + 60);
    }

    void dottedLinesAndFramesReachThePage()
    {
        auto f = std::make_shared<Frame>();
        Line* l = f->Detail.add<Line>(QStringLiteral("Rule"));
        l->X1 = 90;
        l->X2 = 11430;
        l->Y1 = l->Y2 = 500;
        l->LineStyle = linestyle::Dot;
        l->LineColor = QColor(192, 192, 192);
        addLabel(f->Detail, QStringLiteral("Boxed"), 700, QStringLiteral("boxed"))->Border = true;
        const Document d = LayOut(f);
        const PageItem* rule = d.find(0, QStringLiteral("Rule"));
        QCOMPARE(rule->kind, ItemKind::Line);
        QCOMPARE(rule->lineStyle, linestyle::Dot);
        QCOMPARE(rule->line, QLine(450, 1460, 11790, 1460));
        QCOMPARE(QColor::fromRgba(rule->color), QColor(192, 192, 192));
        const auto boxed = d.findAll(0, QStringLiteral("Boxed"));
        QCOMPARE(int(boxed.size()), 2);
        QCOMPARE(boxed[0]->kind, ItemKind::Frame);
        QCOMPARE(boxed[0]->rect, boxed[1]->rect);
    }

private:
    std::unique_ptr<DataRoot> m_root;
};

QTEST_MAIN(TestReportEngine)
#include "testreportengine.moc"
