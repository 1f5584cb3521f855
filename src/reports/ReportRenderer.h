#pragma once
// Draws laid-out pages on a paged device: the screen preview's printer, a
// printer, or a PDF writer. One renderer for all of them.
#include "PageModel.h"

#include <QPageLayout>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace plenara::report {

// Sets the device to the document's paper with the painter's origin at the
// paper's corner (no margins: the layouts carry their own).
void PreparePaper(QPagedPaintDevice& device, const Document& doc);

// Draws the pages (indexes into the document, in order; one may come more than once),
// every page once when pages is empty, starting a new device page between pages;
// in grayscale every colour as its grey. The painter must be active on the device.
// False when the device refused a new page.
bool RenderDocument(const Document& doc, QPainter& painter, QPagedPaintDevice& device,
                    const std::vector<int>& pages = {}, bool grayscale = false);

// A PDF file's paper, resolution, pages and colours.
struct PdfOutput {
    QPageLayout layout; // invalid: the document's own paper, without margins
    int resolution = 1200;
    std::vector<int> pages; // empty: every page once
    bool grayscale = false;
};

// Writes the document to a PDF file (its title as the PDF title) through a save
// file: the file appears whole or not at all, and a file already there stays as it
// was on a failure. False, logged under "ReportRenderer" with reason set to why,
// when the file cannot be written whole.
bool WritePdf(const Document& doc, const QString& path, const PdfOutput& output, QString* reason = nullptr);
bool WritePdf(const Document& doc, const QString& path);

} // namespace plenara::report
