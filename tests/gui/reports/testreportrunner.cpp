// The report runner with its windows: the preview and the print dialog, answered
// by the test. Guards against: a preview that never opens or shows the wrong
// title, a print that ignores the dialog's answer, a printed PDF without its
// texts, title or US Letter pages, pages not laid out again for the paper the
// dialog picked, Reports > System showing a page although no system is named, the
// dialog's page range, copies, page order and colour mode ignored by the file output
// (also from the preview's own Print button), a file that could not be written whole
// left behind without a word, and a proposed file name that a "/" or ":" of the
// caption makes invalid or a long customer name makes longer than a file name may be.
#include "../../reports/ReportJob.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/OverrideBusyCursor.h"
#include "gui/mainwindow/WindowDialogs.h"
#include "gui/reports/ReportForm.h"
#include "gui/reports/ReportRunner.h"
#include "gui/reports/ReportWindows.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace plenara;
using namespace plenara::test;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfPage(const QString& pdf, int n)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                             QString::number(n), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Notes the pointer shape while each message is shown.
class CursorPrompter : public ScriptedPrompter {
public:
    Answer ask(const QString& text, Buttons buttons, Icon icon) override
    {
        waitCursorShown << (QApplication::overrideCursor() != nullptr);
        return ScriptedPrompter::ask(text, buttons, icon);
    }
    QList<bool> waitCursorShown;
};

class AnsweringWindows : public ReportWindows {
public:
    void showPreview(QPrintPreviewDialog& dialog) override
    {
        dialog.show();
        QApplication::processEvents();
        titles << dialog.windowTitle();
        if (auto* w = dialog.findChild<QPrintPreviewWidget*>())
            pages << w->pageCount();
        shot = dialog.grab();
        if (printFromPreview) {
            // The preview's own Print button on its tool bar.
            for (auto* button : dialog.findChildren<QToolButton*>())
                if (button->defaultAction() && button->defaultAction()->text() == QLatin1String("Print"))
                    QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            closedByPrint = !dialog.isVisible();
        }
        dialog.close();
        visibleAfter = dialog.isVisible();
    }
    bool runPrintDialog(QPrintDialog& dialog) override
    {
        ++printDialogs;
        pageBounds = {dialog.minPage(), dialog.maxPage()};
        if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            proposed = file->text();
        if (pdf.isEmpty())
            return false;
        QPrinter* p = dialog.printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        if (a4)
            p->setPageSize(QPageSize(QPageSize::A4));
        if (from > 0) {
            p->setPrintRange(QPrinter::PageRange);
            p->setFromTo(from, to);
        }
        p->setCopyCount(copies);
        p->setCollateCopies(collate);
        p->setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        p->setColorMode(grayscale ? QPrinter::GrayScale : QPrinter::Color);
        return true;
    }

    QStringList titles;
    QList<int> pages;
    QPixmap shot;
    bool visibleAfter = true;
    bool printFromPreview = false;
    bool closedByPrint = false;
    int printDialogs = 0;
    QPair<int, int> pageBounds;
    QString proposed;
    // The user's answer: the file, the paper, the pages and copies.
    QString pdf;
    bool a4 = false;
    int from = 0, to = 0, copies = 1;
    bool collate = true;
    bool reverse = false;
    bool grayscale = false;
};

// The page numbers in the footers of a PDF's pages, in order.
QList<int> footers(const QString& pdf)
{
    QList<int> out;
    const QRegularExpression page(QStringLiteral("Page (\\d+)"));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString& p : text.split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        const auto m = page.match(p);
        if (m.hasMatch())
            out << m.captured(1).toInt();
    }
    return out;
}

// The pixels of a PDF's pages, drawn at a low resolution, whose colour is not a grey.
int colouredPixels(const QString& pdf)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("page"))});
    int coloured = 0;
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    for (const QString& name : pages) {
        const QImage page(dir.filePath(name));
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                coloured += spread > 8;
            }
    }
    return pages.isEmpty() ? -1 : coloured;
}

// A soft limit on the size of every file this process writes, lifted again on leaving.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_signal = signal(SIGXFSZ, SIG_IGN); // a write past it fails instead of ending the process
        rlimit r = m_old;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_old{};
    sighandler_t m_signal;
};


} // namespace

class TestReportRunner : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_job = std::make_unique<ReportJob>();
        m_job->twoSystems();
        m_job->texts.companyName = QStringLiteral("Cool & Warm Air");
        m_job->texts.customerName = QStringLiteral("Smith");
        m_job->texts.jobNumber = QStringLiteral("1234");
        app().busyCursor = &m_busyCursor;
        setReportWindows(&m_windows);
    }
    void cleanup()
    {
        setReportWindows(nullptr);
        m_job.reset();
        m_windows = AnsweringWindows();
    }

    void previewOpensAndCloses()
    {
        RunReports({true, true, {1, 10}}, ReportOutput::Preview, nullptr);
        QCOMPARE(m_windows.titles, QStringList({"Plenara Report - Job: 1234 - Customer: Smith"}));
        QCOMPARE(m_windows.pages, QList<int>({4}));
        QVERIFY(!m_windows.visibleAfter);
        QCOMPARE(m_windows.printDialogs, 0);
        m_windows.shot.save(QStringLiteral("/tmp/plenara-report-preview.png"));
    }

    // Print answered with the dialog's file output: the PDF read back page by page.
    void printToPdfFile()
    {
        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(QStringLiteral("job.pdf"));
        RunReports({true, true, {1, 10}}, ReportOutput::Print, nullptr);
        QCOMPARE(m_windows.printDialogs, 1);
        QVERIFY(m_windows.titles.isEmpty());

        const QString info = run(QStringLiteral("pdfinfo"), {m_windows.pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Plenara Report - Job: 1234 - Customer: Smith\\n"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
        const QString p1 = pdfPage(m_windows.pdf, 1), p2 = pdfPage(m_windows.pdf, 2), p4 = pdfPage(m_windows.pdf, 4);
        QVERIFY2(p1.contains(QStringLiteral("Cool & Warm Air")) && p1.contains(QStringLiteral("Smith")), qPrintable(p1));
        QVERIFY(p1.contains(QStringLiteral("Alpha Design Data")) && p1.contains(QStringLiteral("0.083")));
        QVERIFY2(p2.contains(QStringLiteral("Bravo Design Data")) && p2.contains(QStringLiteral("0.25")), qPrintable(p2));
        QVERIFY2(p4.contains(QStringLiteral("Bravo Breakdown")) && p4.contains(QStringLiteral("SR-03 Kitchen")), qPrintable(p4));
        QVERIFY2(p4.contains(QRegularExpression(QStringLiteral("8 ?x ?9"))) && p4.contains(QStringLiteral("Page 4")),
                 qPrintable(p4));
    }

    void cancelledPrintWritesNothing()
    {
        RunReports({true, true, {1}}, ReportOutput::Print, nullptr);
        QCOMPARE(m_windows.printDialogs, 1);
        QVERIFY(m_windows.titles.isEmpty());
    }

    // A4 is longer than Letter: a breakdown that runs onto a second Letter page fits
    // on one A4 page once it is laid out again for the paper the dialog picked.
    void otherPaperIsLaidOutAgain()
    {
        QString rows = QStringLiteral("Node|Parent|Tag|Name\n50|~|system|Long\n");
        for (int i = 0; i < 22; ++i)
            rows += QStringLiteral("%1|50|runout|Room %2\n").arg(100 + i).arg(i, 2, 10, QLatin1Char('0'));
        m_job->rows(rows);
        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(QStringLiteral("letter.pdf"));
        RunReports({false, true, {50}}, ReportOutput::Print, nullptr);
        QVERIFY(run(QStringLiteral("pdfinfo"), {m_windows.pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));

        m_windows.pdf = dir.filePath(QStringLiteral("a4.pdf"));
        m_windows.a4 = true;
        RunReports({false, true, {50}}, ReportOutput::Print, nullptr);
        const QString info = run(QStringLiteral("pdfinfo"), {m_windows.pdf});
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QString page = pdfPage(m_windows.pdf, 1);
        QVERIFY(page.contains(QStringLiteral("Room 21")) && page.contains(QStringLiteral("Page 1")));
    }

    // The dialog's pages, copies and page order: Qt's PDF output applies none of
    // them itself. The dialog offers the document's pages.
    void pagesAndCopies_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("all pages") << 0 << 0 << 1 << true << false << false << QList<int>{1, 2, 3, 4};
        QTest::newRow("pages 2 to 3") << 2 << 3 << 1 << true << false << false << QList<int>{2, 3};
        QTest::newRow("two collated copies") << 2 << 3 << 2 << true << false << false << QList<int>{2, 3, 2, 3};
        QTest::newRow("two copies, not collated") << 2 << 3 << 2 << false << false << false << QList<int>{2, 2, 3, 3};
        QTest::newRow("preview's Print button") << 3 << 4 << 2 << true << false << true << QList<int>{3, 4, 3, 4};
        QTest::newRow("reversed") << 0 << 0 << 1 << true << true << false << QList<int>{4, 3, 2, 1};
        QTest::newRow("reversed, two collated copies")
            << 1 << 3 << 2 << true << true << false << QList<int>{3, 2, 1, 3, 2, 1};
        QTest::newRow("reversed, two copies, not collated")
            << 1 << 3 << 2 << false << true << false << QList<int>{3, 3, 2, 2, 1, 1};
        QTest::newRow("reversed, preview's Print button")
            << 2 << 3 << 1 << true << true << true << QList<int>{3, 2};
    }
    void pagesAndCopies()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, reverse);
        QFETCH(bool, fromPreview);
        QFETCH(QList<int>, printed);
        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(QStringLiteral("job.pdf"));
        m_windows.from = from;
        m_windows.to = to;
        m_windows.copies = copies;
        m_windows.collate = collate;
        m_windows.reverse = reverse;
        m_windows.printFromPreview = fromPreview;
        RunReports({true, true, {1, 10}}, fromPreview ? ReportOutput::Preview : ReportOutput::Print, nullptr);
        QCOMPARE(m_windows.printDialogs, 1);
        QCOMPARE(m_windows.pageBounds, qMakePair(1, 4));
        QCOMPARE(footers(m_windows.pdf), printed);
        QCOMPARE(m_windows.closedByPrint, fromPreview); // printed, the preview closes
    }

    // The dialog's colour mode: Grayscale draws every colour (the blue titles among
    // them) as its grey. The PDF is read back as pictures of its pages.
    void colourMode_data()
    {
        QTest::addColumn<bool>("grayscale");
        QTest::addColumn<bool>("fromPreview");
        QTest::newRow("colour") << false << false;
        QTest::newRow("grayscale") << true << false;
        QTest::newRow("grayscale, preview's Print button") << true << true;
    }
    void colourMode()
    {
        QFETCH(bool, grayscale);
        QFETCH(bool, fromPreview);
        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(QStringLiteral("job.pdf"));
        m_windows.grayscale = grayscale;
        m_windows.printFromPreview = fromPreview;
        RunReports({true, true, {1, 10}}, fromPreview ? ReportOutput::Preview : ReportOutput::Print, nullptr);
        QCOMPARE(footers(m_windows.pdf), QList<int>({1, 2, 3, 4}));
        const int coloured = colouredPixels(m_windows.pdf);
        QVERIFY(coloured >= 0);
        QCOMPARE(coloured > 0, !grayscale);
    }

    // A file that cannot be written whole (here past a file-size limit, as on a full
    // disk): the user is told why, and no file is left, not even a partial one.
    void unwritableFileIsTold()
    {
        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(QStringLiteral("job.pdf"));
        CursorPrompter prompter;
        app().prompter = &prompter;
        {
            FileSizeLimit limit(8 * 1024);
            RunReports({true, true, {1, 10}}, ReportOutput::Print, nullptr);
        }
        app().prompter = &m_job->data.prompter;
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("The report was not written to %1: File too large.").arg(m_windows.pdf)});
        QCOMPARE(prompter.shown.first().icon, Icon::Exclamation);
        QCOMPARE(prompter.waitCursorShown, QList<bool>({false}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(ErrorLogText().contains(QStringLiteral("WritePdf()")));
    }

    // The file the dialog proposes: the caption's words, without what a file name
    // cannot hold, cut at whole characters so that it fits the 255 bytes of a file
    // name; the PDF keeps the caption as its title.
    void proposedFileName_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("file");
        const QString words = QStringLiteral("Plenara Report - Job 1234 - Customer ");
        QTest::newRow("plain") << "Smith" << words + "Smith.pdf";
        QTest::newRow("slash and colon") << "A/B Heating: North" << words + "AB Heating North.pdf";
        // 37 + 1 + 2 x 106 bytes and ".pdf" make 254: a 107th "é" would not fit whole.
        const QString e = QStringLiteral("\u00e9");
        QTest::newRow("248 characters") << "x" + e.repeated(247) << words + "x" + e.repeated(106) + ".pdf";
        QTest::newRow("cut before a blank") << "x" + e.repeated(106) + " Smith" << words + "x" + e.repeated(106) + ".pdf";
    }
    void proposedFileName()
    {
        QFETCH(QString, customer);
        QFETCH(QString, file);
        m_job->texts.customerName = customer;
        RunReports({true, false, {1}}, ReportOutput::Print, nullptr);
        QCOMPARE(QFileInfo(m_windows.proposed).fileName(), file);
        QVERIFY(QFile::encodeName(file).size() <= 255);

        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(file);
        RunReports({true, false, {1}}, ReportOutput::Print, nullptr);
        const QString info = run(QStringLiteral("pdfinfo"), {m_windows.pdf});
        QVERIFY2(info.contains(QStringLiteral("Plenara Report - Job: 1234 - Customer: ") + customer), qPrintable(info));
    }

    // Reports > System names no system: the message, and no page.
    void systemReportToolAsksForASystem()
    {
        CursorPrompter prompter;
        app().prompter = &prompter;
        WindowDialogs dialogs(nullptr);
        setDialogHooks(&dialogs);
        ActiveBar1_ToolClick(QStringLiteral("mnuReportsSystem"));
        setDialogHooks(nullptr);
        QCOMPARE(prompter.texts(), QStringList({"Please select a system or an item in a system to view this report."}));
        QCOMPARE(prompter.shown.first().icon, Icon::Information);
        QCOMPARE(prompter.waitCursorShown, QList<bool>({false}));
        QVERIFY(m_windows.titles.isEmpty());
        QCOMPARE(m_windows.printDialogs, 0);
        QCOMPARE(ErrorLogText(), QString());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void ductsWithoutSizeAreTold_data()
    {
        QTest::addColumn<QString>("system"); // Main's ESP|CPL|ASP
        QTest::addColumn<QString>("length"); // its runouts' Length of Runout and Distance on Trunk
        QTest::addColumn<QString>("why");    // the system's reason, after its name
        QTest::newRow("losses above the ESP")
            << "0.55|0.57|-0.02" << "20|10"
            << "'s component losses (CPL) are at or above its external static pressure (ESP), so its friction rate "
               "is at or below 0: on the system page lower the losses or raise the ESP.";
        QTest::newRow("no path length")
            << "0.5|0.2|0.3" << "0|0"
            << " has no path length yet (its longest TEL is 0): give a supply or return runout of the system its "
               "length and fittings.";
        // 0.0001 in. w.c. over 300 ft.
        QTest::newRow("a friction rate that rounds to 0")
            << "0.5|0.4999|0.0001" << "290|10"
            << "'s friction rate rounds to 0, too little static pressure being left for its path length: on the "
               "system page lower the losses or raise the ESP.";
    }

    // A system without a friction rate, stored as a new system is (its name ends in a
    // blank), beside one whose trunk the conversion table gives no width at its
    // height, through the report form to paper: the notice and the log name every
    // duct left without a size, the system's in one line; its design-data page says
    // why its FR is none; the breakdown prints no size for them, never "0" or
    // "12 x 0".
    void ductsWithoutSizeAreTold()
    {
        QFETCH(QString, system);
        QFETCH(QString, length);
        QFETCH(QString, why);
        const QStringList p = system.split('|'), l = length.split('|');
        m_job.reset();
        m_job = std::make_unique<ReportJob>();
        InsertConversionRow(8);
        m_job->rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|ESP|CPL|ASP|CFM
            0|~|load|Job|~|~|~|~
            1|0|system|Main |%1|%2|%3|800
            10|0|system|Bravo|0.8|0.3|0.5|800
        )").arg(p[0], p[1], p[2]));
        m_job->rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|nameprefix|CFM|rfactor|DuctWidth|pipeTEL|PipePosTEL|ftgtel|DuctDia|Velocity|ductdianew|ductlength
            2|1|trunk|Supply Trunk ST- 01|~|~|1|8|~|~|0|8|1145|9|10
            3|2|runout|Bath|SR-01|100|1|6|%1|%2|0|7|374|6|8
            4|2|runout|Den|SR-02|120|1|6|%1|%2|0|7|449|7|8
            11|10|trunk|Supply Trunk ST- 02|~|~|1|12|~|~|0|~|~|~|~
            12|11|runout|Kitchen|SR-03|150|1|8|20|10|0|~|~|~|~
        )").arg(l[0], l[1]));
        QTemporaryDir dir;
        m_windows.pdf = dir.filePath(QStringLiteral("job.pdf"));
        {
            frmReports form;
            QVERIFY(form.Form_Load());
            QTest::mouseClick(form.vaBtn1(1), Qt::LeftButton);
        }
        const QString told = "3 ducts in Main: No size yet. Main" + why;
        const QString noWidth =
            "The conversion table has no duct 12 in. high: its only height is 8 in. Choose that Duct Height.";
        QCOMPARE(m_job->data.prompter.texts(),
                 QStringList{"These ducts could not be sized, so the report shows them without a full size:\r\n\r\n" +
                             told + "\r\nSupply Trunk ST- 02 in Bravo: " + noWidth +
                             "\r\n\r\nThe error log lists them too, with their node numbers: " +
                             m_job->data.file("error.log")});
        const QString log = ErrorLogText();
        QVERIFY2(log.contains("Errdesc: 3 ducts in Main (node 1): No size yet. Main" + why + " - Source: Plenara"),
                 qPrintable(log));
        QVERIFY2(log.contains("Errdesc: Supply Trunk ST- 02 in Bravo (node 11): " + noWidth), qPrintable(log));
        CheckRows("2.DuctDia=0; 3.DuctDia=0; 4.DuctDia=0; 11.ductlength=0");

        QString design;
        for (const QString& page : run(QStringLiteral("pdftotext"), {m_windows.pdf, QStringLiteral("-")}).split('\f'))
            if (page.simplified().contains("Main Design Data"))
                design = page.simplified();
        QVERIFY2(design.contains("No duct of this system has a size. This system" + why), qPrintable(design));
        // The breakdowns: each value line holds no size of a duct that has none.
        const QString pdf = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_windows.pdf, QStringLiteral("-")});
        const QStringList lines = pdf.split(QLatin1Char('\n'));
        QStringList values;
        for (const char* item : {"Supply Trunk ST- 01", "SR-01 Bath", "SR-02 Den", "Supply Trunk ST- 02"}) {
            const int at = lines.indexOf(QRegularExpression(QStringLiteral("^\\s*") + QLatin1String(item) + "\\s*$"));
            QVERIFY2(at >= 0 && at + 1 < lines.size(), qPrintable(pdf));
            values << QString::fromLatin1(item) + ": " + lines[at + 1].simplified();
        }
        QCOMPARE(values, QStringList({"Supply Trunk ST- 01: 220", "SR-01 Bath: TEL = " + NodeText(3, "totaltel") + " 100",
                                      "SR-02 Den: TEL = " + NodeText(4, "totaltel") + " 120",
                                      "Supply Trunk ST- 02: 150 " + NodeText(11, "DuctDia") + " " +
                                          NodeText(11, "Velocity") + " " + NodeText(11, "ductdianew")}));
    }

private:
    std::unique_ptr<ReportJob> m_job;
    AnsweringWindows m_windows;
    OverrideBusyCursor m_busyCursor;
};

QTEST_MAIN(TestReportRunner)
#include "testreportrunner.moc"
