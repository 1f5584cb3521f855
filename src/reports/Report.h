#pragma once
// A report layout: page header, detail and page footer sections and the events
// the engine raises while it lays the report out. Layouts derive from it.
#include "ReportControls.h"

namespace plenara::report {

class Report {
public:
    explicit Report(QString moduleName);
    virtual ~Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The name failures are logged under ("arMainReport").
    const QString& moduleName() const { return m_module; }

    QString Caption;  // the title of the preview window and of the PDF
    QString RptNode;  // the node a system layout reports on
    int PrintWidth = 11520;
    int LeftMargin = 360, RightMargin = 360, TopMargin = 360, BottomMargin = 360;

    Section PageHeader{QStringLiteral("PageHeader")};
    Section Detail{QStringLiteral("Detail")};
    Section PageFooter{QStringLiteral("PageFooter")};

    // The number of the page being printed (1 for the first); read it in
    // PageFooter_BeforePrint.
    int pageNumber() const { return m_pageNumber; }

    // Ends the report from its start event: nothing of it is laid out.
    void Close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    virtual void ActiveReport_ReportStart() {}
    virtual void Detail_Format() {}
    virtual void PageFooter_BeforePrint() {}

private:
    friend class ReportRun;
    QString m_module;
    int m_pageNumber = 0;
    bool m_closed = false;
};

} // namespace plenara::report
