#include "ReportRunner.h"
#include "ReportWindows.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "reports/ReportAssembly.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportRun.h"
#include "core/BusyCursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace plenara {

using namespace report;

namespace {

// A file name is at most this many bytes long.
constexpr int MaxFileNameBytes = 255;

// The name cut at whole characters so that it, with the suffix, fits a file name.
QString fitFileName(const QString& name, const QString& suffix)
{
    const int room = MaxFileNameBytes - int(QFile::encodeName(suffix).size());
    if (QFile::encodeName(name).size() <= room)
        return name;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    int end = 0;
    for (int next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        if (QFile::encodeName(name.left(next)).size() > room)
            break;
        end = next;
    }
    return name.left(end).trimmed();
}

// The file the print dialog proposes for its file output: the caption's words
// without the characters a file name cannot hold (a "/" in a customer name, the
// colons that common removable media refuse), short enough for a file name, in the
// user's documents folder.
QString proposedPdfPath(const QString& caption)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString suffix = QStringLiteral(".pdf");
    QString name = fitFileName(SanitizeFilename(caption).trimmed(), suffix);
    if (name.isEmpty())
        name = QStringLiteral("Plenara Report");
    return QDir(folder).filePath(name + suffix);
}

// The pages to draw, as indexes: the range the dialog chose, and the copies when
// the printer cannot make them itself (as a PDF file cannot), collated as asked;
// last to first within each copy when the pages are reversed here (a printer
// reverses them itself).
std::vector<int> pagesToDraw(const QPrinter& printer, int pageCount, bool reverse)
{
    int from = 1, to = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        if (printer.toPage() > 0)
            to = std::min(pageCount, printer.toPage());
    }
    std::vector<int> chosen;
    for (int p = from; p <= to; ++p)
        chosen.push_back(p - 1);
    if (reverse)
        std::reverse(chosen.begin(), chosen.end());
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> out;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            out.insert(out.end(), chosen.begin(), chosen.end());
    } else {
        for (int p : chosen)
            out.insert(out.end(), size_t(copies), p);
    }
    return out;
}

void printFailed(const QString& module, const QString& text)
{
    LogError(QStringLiteral("482"), text, QStringLiteral("Printer"), module, QStringLiteral("Print()"));
    Message(text, Icon::Exclamation);
}

// One report on its way to the preview, a printer or a file.
class ReportOutputRun {
public:
    ReportOutputRun(std::shared_ptr<Report> report) : m_module(report->moduleName()), m_run(std::move(report)) {}

    // Lays the report out on US Letter; false when it closed itself.
    bool layOut()
    {
        // The layouts show the wait cursor themselves: the design-data page may ask
        // a question from its start, which needs the ordinary pointer.
        m_doc = m_run.layOut(PageGeometry::Letter());
        return !m_doc.closed;
    }

    const Document& doc() const { return m_doc; }
    const QString& module() const { return m_module; }

    // The printer the dialogs start from: the document's paper, its title as the job
    // name, and the proposed file for the file output.
    void preparePrinter(QPrinter& printer)
    {
        printer.setDocName(m_doc.title);
        printer.setCreator(QStringLiteral("Plenara"));
        printer.setFullPage(true);
        PreparePaper(printer, m_doc);
        // Naming the file switches the printer to the file output; a printer that is
        // there stays the one proposed.
        printer.setOutputFileName(proposedPdfPath(m_doc.title));
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            printer.setOutputFormat(QPrinter::NativeFormat);
    }

    // The print dialog over the printer, then the chosen pages drawn. False when the
    // user cancelled or the output failed (the user has been told).
    bool askAndPrint(QPrinter& printer, QWidget* parent)
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("Print ") + m_doc.title);
        dialog.setOptions(dialog.options() | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
        dialog.setMinMax(1, std::max(1, m_doc.pageCount()));
        if (!reportWindows().runPrintDialog(dialog))
            return false;
        return print(printer);
    }

    // Draws the preview's pages: all of them, once.
    void paintPreview(QPrinter* p)
    {
        TrapVoid(m_module, QStringLiteral("Print()"), [&] {
            relayOutFor(*p);
            p->setDocName(m_doc.title);
            QPainter painter;
            if (!painter.begin(p))
                throw PlenaraError(482, QStringLiteral("Printer error"), QStringLiteral("Printer"));
            RenderDocument(m_doc, painter, *p);
            painter.end();
        });
    }

private:
    // Another paper than the one laid out is laid out again.
    void relayOutFor(const QPrinter& p)
    {
        const PageGeometry g = PageGeometry::fromPageLayout(p.pageLayout());
        if (!(g == m_doc.geometry)) {
            WaitCursor wait;
            m_doc = m_run.layOut(g);
        }
    }

    bool print(QPrinter& printer)
    {
        return Trap(m_module, QStringLiteral("Print()"), false, [&] {
            relayOutFor(printer);
            if (printer.outputFormat() == QPrinter::PdfFormat)
                return toFile(printer, pagesToDraw(printer, m_doc.pageCount(),
                                                   printer.pageOrder() == QPrinter::LastPageFirst));
            return toPrinter(printer, pagesToDraw(printer, m_doc.pageCount(), false));
        });
    }

    // Qt's own PDF output reports no failed write; the file goes through a save
    // file instead, which does. It draws the dialog's colour mode itself, as Qt's
    // output did.
    bool toFile(const QPrinter& printer, const std::vector<int>& pages)
    {
        const QString path = printer.outputFileName();
        QString reason = QStringLiteral("no file was named");
        if (!path.isEmpty()) {
            WaitCursor wait;
            const bool grayscale = printer.colorMode() == QPrinter::GrayScale;
            if (WritePdf(m_doc, path, {printer.pageLayout(), printer.resolution(), pages, grayscale}, &reason))
                return true;
        }
        Message(QStringLiteral("The report was not written to ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                    reason + QStringLiteral("."),
                Icon::Exclamation);
        return false;
    }

    bool toPrinter(QPrinter& printer, const std::vector<int>& pages)
    {
        const QString name = printer.printerName();
        const QString failed = QStringLiteral("The report was not printed on ") + name + QStringLiteral(": ");
        QPainter painter;
        if (!painter.begin(&printer)) {
            printFailed(m_module, failed + QStringLiteral("the printer could not be started."));
            return false;
        }
        if (!RenderDocument(m_doc, painter, printer, pages)) {
            painter.end();
            printFailed(m_module, failed + QStringLiteral("a page could not be started."));
            return false;
        }
        painter.end();
        switch (printer.printerState()) {
        case QPrinter::Error:
            printFailed(m_module, failed + QStringLiteral("the printer reported an error."));
            return false;
        case QPrinter::Aborted:
            printFailed(m_module, failed + QStringLiteral("the printing was aborted."));
            return false;
        default:
            return true;
        }
    }

    QString m_module;
    ReportRun m_run;
    Document m_doc;
};

} // namespace

void ShowReport(std::shared_ptr<Report> report, ReportOutput output, QWidget* parent)
{
    ReportOutputRun run(std::move(report));
    if (!run.layOut())
        return;
    QPrinter printer(QPrinter::HighResolution);
    run.preparePrinter(printer);

    if (output == ReportOutput::Preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(run.doc().title);
        // A whole page readable on a 1280 x 800 screen, within a smaller one, its
        // frame included (as wide as the main window's).
        QSize size(940, 740);
        if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
            QSize room = screen->availableGeometry().size();
            if (parent && parent->isWindow())
                room -= parent->frameGeometry().size() - parent->geometry().size();
            size = size.boundedTo(room);
        }
        dialog.resize(size);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&run](QPrinter* p) { run.paintPreview(p); });
        // The preview's own Print button takes the same way as the form's: the chosen
        // pages and copies, and a failure told. The preview closes once printed.
        const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* a : dialog.findChildren<QAction*>()) {
            if (a->text() != printText)
                continue;
            QObject::disconnect(a, nullptr, &dialog, nullptr);
            QObject::connect(a, &QAction::triggered, &dialog, [&run, &printer, &dialog] {
                if (run.askAndPrint(printer, &dialog))
                    dialog.accept();
            });
        }
        reportWindows().showPreview(dialog);
        return;
    }
    run.askAndPrint(printer, parent);
}

void RunReports(const ReportChoice& choice, ReportOutput output, QWidget* parent)
{
    const QString label = output == ReportOutput::Preview ? QStringLiteral("vaBtn1_Click(0)")
                                                          : QStringLiteral("vaBtn1_Click(1)");
    TrapVoid(QStringLiteral("frmReports"), label, [&] { ShowReport(AssembleReports(choice), output, parent); });
}

} // namespace plenara
