// The report runner with its windows: the preview and the print dialog, answered
// by the test. Guards against: a preview that never opens or shows the wrong
// title, a print that ignores the dialog's answer, a printed PDF without its
// texts, title or US Letter pages, pages not laid out again for the paper the
// dialog picked, and Reports > System showing a page although no system is named.
#include "../../reports/ReportJob.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/WindowDialogs.h"
#include "gui/reports/ReportRunner.h"
#include "gui/reports/ReportWindows.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace plenara;
using namespace plenara::test;

namespace {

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
        dialog.close();
        visibleAfter = dialog.isVisible();
    }
    bool runPrintDialog(QPrintDialog& dialog) override
    {
        ++printDialogs;
        if (pdf.isEmpty())
            return false;
        QPrinter* p = dialog.printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        if (a4)
            p->setPageSize(QPageSize(QPageSize::A4));
        return true;
    }

    QStringList titles;
    QList<int> pages;
    QPixmap shot;
    bool visibleAfter = true;
    int printDialogs = 0;
    QString pdf;
    bool a4 = false;
};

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

private:
    std::unique_ptr<ReportJob> m_job;
    AnsweringWindows m_windows;
};

QTEST_MAIN(TestReportRunner)
#include "testreportrunner.moc"
