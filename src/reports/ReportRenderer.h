#pragma once
// Draws laid-out pages on a paged device: the screen preview's printer, a
// printer, or a PDF writer. One renderer for all of them.
#include "PageModel.h"

class QPagedPaintDevice;
class QPainter;

namespace plenara::report {

// Sets the device to the document's paper with the painter's origin at the
// paper's corner (no margins: the layouts carry their own).
void PreparePaper(QPagedPaintDevice& device, const Document& doc);

// Draws every page, starting a new device page between pages. The painter must
// be active on the device. False when the device refused a new page.
bool RenderDocument(const Document& doc, QPainter& painter, QPagedPaintDevice& device);

// Writes the document to a PDF file (its title as the PDF title). False, logged
// under "ReportRenderer", when the file cannot be written.
bool WritePdf(const Document& doc, const QString& path);

} // namespace plenara::report
