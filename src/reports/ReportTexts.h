#pragma once
// The texts of the report page header: the company boxes of the settings screen
// and the customer boxes of the customer page, as they stand when a report
// starts, applied or not. Without those pages the stored company row and the open
// job's customer row stand in.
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

// The boxes of the settings screen and of the customer page; the stored rows for a
// page that is not loaded (the job number then from the Job# box of the page host).
ReportTexts ReportTextsOnScreen();

using ReportTextSource = std::function<ReportTexts()>;
// The source the layouts read (ReportTextsOnScreen until one is set); an empty
// function puts it back.
void SetReportTextSource(ReportTextSource source);
ReportTexts CurrentReportTexts();

// "Plenara Report", then " - Job: " and the job number and " - Customer: " and the
// customer name, each part left out when its value is empty.
QString ReportCaption(const QString& job, const QString& customer);

} // namespace plenara
