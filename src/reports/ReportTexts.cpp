/*
 * Gathers the texts of a report page header. Company texts come from CompanyOnScreen. Customer
 * texts come from the customer editor's boxes when they exist. Otherwise they come from the open
 * job's stored working customer row, with the job number read from tempjob and then replaced by
 * the page host's job number when editors exist. A settable source, kept in a function-local
 * static, takes the place of the whole lookup.
 */
#include "ReportTexts.h"
#include "core/AppState.h"
#include "core/Editor.h"
#include "core/TextTests.h"
#include "core/Trap.h"
#include "jobinfo/CompanyData.h"
#include "jobinfo/CustomerRow.h"

namespace plenara {

namespace {

ReportTextSource& source()
{
    // The static is built on first use and stays empty until SetReportTextSource gives it a
    // function.
    static ReportTextSource s;
    return s;
}

// The date box's value as text: month/day/year.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("M/d/yyyy")) : QString();
}

void setCustomer(ReportTexts& t, const CustomerRecord& c)
{
    t.customerName = c.name;
    t.address1 = c.address1;
    t.city = c.city;
    t.state = c.state;
    t.zip = c.zip;
    t.homePhone = c.homePh;
    t.salesConsultant = c.salesConsultant;
    // A valid stored date is formatted as M/d/yyyy; otherwise the stored date text is used as it
    // stands.
    t.date = c.date.isValid() ? dateText(c.date) : c.dateText;
}

} // namespace

ReportTexts ReportTextsOnScreen()
{
    ReportTexts t;
    const CompanyData company = CompanyOnScreen();
    t.companyName = company.Company;
    t.companyAddress = company.Address;
    t.companyCity = company.City;
    t.companyState = company.State;
    t.companyZip = company.Zip;
    t.companyPhone = company.phone;
    t.companyFax = company.fax;
    t.companyEmail = company.email;
    t.companyConsultant = company.consultant;

    if (const CustomerBoxes* boxes = CustomerEditorBoxes()) {
        setCustomer(t, boxes->customerRecord());
        // This replaces the date set by setCustomer with the box's date, and an invalid date gives
        // an empty text.
        t.date = dateText(boxes->customerDate());
        t.jobNumber = boxes->txtcust(10);
        return t;
    }
    // The stored reads run under TrapVoid, so t keeps the company texts already set if the reads
    // fail.
    TrapVoid(QStringLiteral("arMainReport"), QStringLiteral("ReportTextsOnScreen()"), [&t] {
        if (!app().JobDB.isOpen())
            return;
        if (const auto c = ReadWorkingCustomer(app().JobDB))
            setCustomer(t, *c);
        const QVariant typed = app().JobDB.scalar(QStringLiteral("SELECT tempjob FROM custdata WHERE Job='working' LIMIT 1"));
        t.jobNumber = typed.toString();
    });
    // The job number from the page host wins over the stored tempjob, even when it is empty.
    if (app().editors)
        t.jobNumber = app().editors->jobNumber();
    return t;
}

void SetReportTextSource(ReportTextSource s)
{
    source() = std::move(s);
}

ReportTexts CurrentReportTexts()
{
    // An empty std::function converts to false, so the texts fall back to the on-screen lookup.
    return source() ? source()() : ReportTextsOnScreen();
}

QString ReportCaption(const QString& job, const QString& customer)
{
    const QString jobPart = QStringLiteral(" - Job: ");
    const QString customerPart = QStringLiteral(" - Customer: ");
    // With an empty job, jobPart + job equals jobPart and is blanked. For job "1234" and customer
    // "", the caption is "Plenara Report - Job: 1234".
    return QStringLiteral("Plenara Report") + BlankIfEqual(jobPart + job, jobPart) +
           BlankIfEqual(customerPart + customer, customerPart);
}

} // namespace plenara
