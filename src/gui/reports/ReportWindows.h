#pragma once
// The report windows as the report runner opens them: the modal preview and the
// print dialog. The program runs them modally; tests plug in their own, which
// show and close the preview or answer the print dialog without a modal loop.
class QPrintDialog;
class QPrintPreviewDialog;

namespace plenara {

class ReportWindows {
public:
    virtual ~ReportWindows() = default;
    // Shows the preview and returns once it is closed.
    virtual void showPreview(QPrintPreviewDialog& dialog);
    // Runs the print dialog; true when the user chose to print.
    virtual bool runPrintDialog(QPrintDialog& dialog);
};

ReportWindows& reportWindows();
// nullptr puts the modal windows back.
void setReportWindows(ReportWindows* windows);

} // namespace plenara
