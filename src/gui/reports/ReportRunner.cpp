#include "ReportRunner.h"
#include "ReportWindows.h"
#include "core/Trap.h"
#include "reports/ReportAssembly.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportRun.h"
#include "tree/NodeSelection.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace plenara {

using namespace report;

void ShowReport(std::shared_ptr<Report> report, ReportOutput output, QWidget* parent)
{
    const QString module = report->moduleName();
    ReportRun run(std::move(report));
    // The layouts show the wait cursor themselves: the design-data page may ask
    // a question from its start, which needs the ordinary pointer.
    Document doc = run.layOut(PageGeometry::Letter());
    if (doc.closed)
        return;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.title);
    printer.setCreator(QStringLiteral("Plenara"));
    printer.setFullPage(true);
    PreparePaper(printer, doc);

    // Draws on the printer; another paper than the one laid out is laid out again.
    auto paint = [&](QPrinter* p) {
        TrapVoid(module, QStringLiteral("Print()"), [&] {
            const PageGeometry g = PageGeometry::fromPageLayout(p->pageLayout());
            if (!(g == doc.geometry)) {
                WaitCursor wait;
                doc = run.layOut(g);
            }
            p->setDocName(doc.title);
            QPainter painter;
            if (!painter.begin(p))
                throw PlenaraError(482, QStringLiteral("Printer error"), QStringLiteral("Printer"));
            RenderDocument(doc, painter, *p);
            painter.end();
        });
    };

    if (output == ReportOutput::Preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(doc.title);
        dialog.resize(940, 740); // a whole page readable on a 1280 x 800 screen
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        reportWindows().showPreview(dialog);
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print ") + doc.title);
    if (!reportWindows().runPrintDialog(dialog))
        return;
    paint(&printer);
}

void RunReports(const ReportChoice& choice, ReportOutput output, QWidget* parent)
{
    const QString label = output == ReportOutput::Preview ? QStringLiteral("vaBtn1_Click(0)")
                                                          : QStringLiteral("vaBtn1_Click(1)");
    TrapVoid(QStringLiteral("frmReports"), label, [&] { ShowReport(AssembleReports(choice), output, parent); });
}

} // namespace plenara
