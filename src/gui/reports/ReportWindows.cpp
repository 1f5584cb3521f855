/*
 * Holds the dialog runner the report code uses: the base methods exec each dialog modally, and
 * reportWindows() returns an installed replacement or else a static base instance.
 */
#include "ReportWindows.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>

namespace plenara {

namespace {
ReportWindows*& current()
{
    static ReportWindows* w = nullptr;
    return w;
}
} // namespace

void ReportWindows::showPreview(QPrintPreviewDialog& dialog)
{
    dialog.exec();
}

bool ReportWindows::runPrintDialog(QPrintDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

ReportWindows& reportWindows()
{
    static ReportWindows modal;
    return current() ? *current() : modal;
}

void setReportWindows(ReportWindows* windows)
{
    current() = windows;
}

} // namespace plenara
