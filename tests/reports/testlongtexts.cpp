// Texts longer than their labels. Guards against: a long company name, street,
// customer name, system title, deep breakdown name or large value cut off or run
// into its neighbour on paper; a label showing part of a second line; a text that
// cannot fit at any size spilling out of its box instead of ending in "…", or cut
// so that a line's words go missing before the "…".
#include "ReportJob.h"
#include "reports/ReportAssembly.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportRun.h"
#include "reports/TextFit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace plenara;
using namespace plenara::report;
using namespace plenara::test;

namespace {

const QString company = QStringLiteral("Smith Brothers Heating & Air Conditioning"); // 41 characters
const QString street = QStringLiteral("12345 North Longwood Avenue, Building 7B"); // 40 characters
const QString customer = QStringLiteral("Bartholomew and Genevieve Worthington-Smythe");
const QString systemName = QStringLiteral("Second Floor Bedrooms and Bonus Room System");
const QString deepRunout = QStringLiteral("SR-01 Master Bedroom Walk-In Closet-01-Master Bedroom-120 CFM");
const QString value = QStringLiteral("1234567.891");

// Where a text's ink lies: its extent placed in its box by its alignment.
QRectF ink(const Document& d, const PageItem& it)
{
    const QSizeF e = TextExtent(d.fonts[size_t(it.font)], it.size, it.text);
    double x = it.rect.left();
    if (it.align == Align::Center)
        x += (it.rect.width() - e.width()) / 2;
    else if (it.align == Align::Right)
        x += it.rect.width() - e.width();
    return QRectF(QPointF(x, it.rect.top()), e);
}

// Every text drawn on the pages that does not fit its box or runs into another
// text: "" when there is none.
QString misdrawn(const Document& d)
{
    QStringList out;
    for (int p = 0; p < d.pageCount(); ++p) {
        std::vector<const PageItem*> texts;
        for (const PageItem& it : d.pages[size_t(p)].items)
            if (it.kind == ItemKind::Text && !it.text.isEmpty())
                texts.push_back(&it);
        for (const PageItem* it : texts) {
            const QSizeF e = TextExtent(d.fonts[size_t(it->font)], it->size, it->text);
            if (it->size < MinTextSize || e.width() > it->rect.width() || e.height() > it->rect.height())
                out << QStringLiteral("page %1 %2 \"%3\" at %4 pt: %5 x %6 in %7 x %8")
                           .arg(p + 1)
                           .arg(it->name, it->text)
                           .arg(it->size)
                           .arg(e.width())
                           .arg(e.height())
                           .arg(it->rect.width())
                           .arg(it->rect.height());
            for (const PageItem* other : texts)
                if (other < it && ink(d, *it).intersects(ink(d, *other)))
                    out << QStringLiteral("page %1 \"%2\" runs into \"%3\"").arg(p + 1).arg(it->text, other->text);
        }
    }
    return out.join(QLatin1Char('\n'));
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // Line breaks and runs of blanks count as one blank.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

class TestLongTexts : public QObject {
    Q_OBJECT
private slots:
    void nothingLostOnPaper()
    {
        ReportJob j;
        j.texts.companyName = company;
        j.texts.companyAddress = street;
        j.texts.companyCity = QStringLiteral("Springfield");
        j.texts.companyState = QStringLiteral("IL");
        j.texts.companyZip = QStringLiteral("62704");
        j.texts.customerName = customer;
        j.texts.address1 = street;
        j.texts.salesConsultant = QStringLiteral("Maximilian Alexander Fitzgerald-Montgomery");
        j.texts.jobNumber = QStringLiteral("J-2024-000123456789");
        // A system whose runout hangs five trunks deep, and a value wider than its box.
        j.rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|nameprefix|ESP|CFM|totaltel|DuctDia|Velocity|ductdianew|DuctWidth|ductlength
            1|~|system|%1||%2|1200|~|~|~|~|~|~
            2|1|trunk|Supply Trunk ST- 01||~|1200|120|14|1122|14|8|24
            3|2|trunk|Supply Trunk ST- 02||~|900|120|12|1146|14|8|24
            4|3|trunk|Supply Trunk ST- 03||~|600|120|10|1100|12|8|16
            5|4|trunk|Supply Trunk ST- 04||~|400|120|8|1146|10|8|12
            6|5|trunk|Supply Trunk ST- 05||~|200|120|7|749|7|8|6
            7|6|runout|Master Bedroom Walk-In Closet-01-Master Bedroom-120 CFM|SR-01|~|120|150|5|880|6|8|4
        )").arg(systemName, value));
        const Document d = LayOut(AssembleReports({true, true, {1}}));
        QCOMPARE(misdrawn(d), QString());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(WritePdf(d, pdf));
        const QString text = pdfText(pdf);
        for (const QString& s : {company, street + QStringLiteral(" - Springfield, IL 62704"), customer,
                                 systemName + QStringLiteral(" Design Data"), systemName + QStringLiteral(" Breakdown"),
                                 deepRunout, value})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\nnot in:\n") + text));
        QVERIFY(!text.contains(QChar(0x2026)));
    }

    // Only a text that does not fit even at the smallest size is cut, on its one
    // line, ending in "…"; a label tall enough for several lines wraps within them.
    void fitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("lines"); // 0: as many as the box holds
        QTest::addColumn<double>("size"); // 0: smaller than designed, above the smallest
        QTest::addColumn<bool>("cut");
        const QString three = QString(company + QLatin1Char(' ')).repeated(3);
        const QString forty = QString(company + QLatin1Char(' ')).repeated(40);
        QTest::newRow("fits as designed") << "Page 1" << QSize(2880, 270) << 1 << 10.0 << false;
        QTest::newRow("shrunk to fit") << company << QSize(2880, 270) << 1 << 0.0 << false;
        QTest::newRow("cut at the smallest size") << three << QSize(2880, 270) << 1 << MinTextSize << true;
        QTest::newRow("wrapped over the lines") << three << QSize(11340, 1080) << 2 << 10.0 << false;
        QTest::newRow("wrapped and cut") << forty << QSize(11340, 1080) << 0 << MinTextSize << true;
    }
    void fitting()
    {
        QFETCH(QString, text);
        QFETCH(QSize, box);
        QFETCH(int, lines);
        QFETCH(double, size);
        QFETCH(bool, cut);
        ReportFont font;
        font.bold = true;
        const QRect r(QPoint(100, 200), box);
        const std::vector<FittedLine> fitted = FitLabel(text, font, r);
        if (lines)
            QCOMPARE(int(fitted.size()), lines);
        QStringList drawn;
        for (const FittedLine& l : fitted) {
            QVERIFY(r.contains(l.rect));
            const QSizeF e = TextExtent(font, l.size, l.text);
            QVERIFY2(e.width() <= l.rect.width() && e.height() <= l.rect.height(), qPrintable(l.text));
            QCOMPARE(l.size, fitted.front().size);
            drawn << l.text;
        }
        if (size > 0)
            QCOMPARE(fitted.front().size, size);
        else
            QVERIFY(fitted.front().size < font.size && fitted.front().size > MinTextSize);
        QCOMPARE(drawn.last().endsWith(QChar(0x2026)), cut);
        QString joined = drawn.join(QLatin1Char(' '));
        if (!cut) {
            QCOMPARE(joined, text.trimmed());
            return;
        }
        // What is drawn is the text's start, line after line, up to the "…": no
        // line's words left out, and words on every line.
        joined.chop(1);
        QVERIFY2(text.startsWith(joined), qPrintable(joined));
        for (const QString& line : drawn)
            QVERIFY2(line.size() > 1, qPrintable(joined));
    }
};

QTEST_MAIN(TestLongTexts)
#include "testlongtexts.moc"
