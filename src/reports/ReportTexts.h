#pragma once
// The texts of the report page header: the company boxes of the settings screen
// and the customer boxes of the customer page, as they stand when a report
// starts. The windows plug in a source that reads the boxes; without one the
// stored company row and the open job's customer row are read.
#include <QString>
#include <functional>

namespace plenara {

struct ReportTexts {
    // Settings screen, company data.
    QString companyName, companyAddress, companyCity, companyState, companyZip, companyPhone, companyFax,
        companyEmail, companyConsultant;
    // Customer page.
    QString customerName, address1, city, state, zip, homePhone, salesConsultant, jobNumber, date;
};

// The company row of the settings database and the open job's customer row; the
// job number from the customer page's Job# box when a page host is plugged in.
ReportTexts StoredReportTexts();

using ReportTextSource = std::function<ReportTexts()>;
// The source the layouts read (StoredReportTexts until one is set); an empty
// function puts the stored rows back.
void SetReportTextSource(ReportTextSource source);
ReportTexts CurrentReportTexts();

// "Plenara Report", then " - Job: " and the job number and " - Customer: " and the
// customer name, each part left out when its value is empty.
QString ReportCaption(const QString& job, const QString& customer);

} // namespace plenara
