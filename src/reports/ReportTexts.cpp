#include "ReportTexts.h"
#include "core/AppState.h"
#include "core/Editor.h"
#include "core/Helpers.h"

#include <QDateTime>

namespace plenara {

namespace {

ReportTextSource& source()
{
    static ReportTextSource s;
    return s;
}

QString text(const Row& r, const char* column)
{
    return r.isEmpty() ? QString() : r.value(QString::fromLatin1(column)).toString();
}

// The date box shows month/day/year.
QString dateText(const QVariant& v)
{
    if (v.isNull())
        return {};
    QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString().left(10), Qt::ISODate), QTime());
    return dt.isValid() ? dt.date().toString(QStringLiteral("M/d/yyyy")) : v.toString();
}

} // namespace

ReportTexts StoredReportTexts()
{
    ReportTexts t;
    AppState& a = app();
    if (a.SettingsDB.isOpen()) {
        const Row c = a.SettingsDB.first(QStringLiteral(
            "SELECT Company, Address, City, State, Zip, phone, fax, email, consultant FROM company LIMIT 1"));
        t.companyName = text(c, "Company");
        t.companyAddress = text(c, "Address");
        t.companyCity = text(c, "City");
        t.companyState = text(c, "State");
        t.companyZip = text(c, "Zip");
        t.companyPhone = text(c, "phone");
        t.companyFax = text(c, "fax");
        t.companyEmail = text(c, "email");
        t.companyConsultant = text(c, "consultant");
    }
    if (a.JobDB.isOpen()) {
        const Row r = a.JobDB.first(QStringLiteral(
            "SELECT tempjob, Date, Name, Address1, City, State, Zip, HomePh, SalesConsultant FROM custdata "
            "WHERE Job='working' LIMIT 1"));
        t.customerName = text(r, "Name");
        t.address1 = text(r, "Address1");
        t.city = text(r, "City");
        t.state = text(r, "State");
        t.zip = text(r, "Zip");
        t.homePhone = text(r, "HomePh");
        t.salesConsultant = text(r, "SalesConsultant");
        t.jobNumber = text(r, "tempjob");
        t.date = r.isEmpty() ? QString() : dateText(r.value(QStringLiteral("Date")));
    }
    // The Job# box holds the number as typed, saved or not.
    if (a.editors)
        t.jobNumber = a.editors->jobNumber();
    return t;
}

void SetReportTextSource(ReportTextSource s)
{
    source() = std::move(s);
}

ReportTexts CurrentReportTexts()
{
    return source() ? source()() : StoredReportTexts();
}

QString ReportCaption(const QString& job, const QString& customer)
{
    const QString jobPart = QStringLiteral(" - Job: ");
    const QString customerPart = QStringLiteral(" - Customer: ");
    return QStringLiteral("Plenara Report") + BlankIfEqual(jobPart + job, jobPart) +
           BlankIfEqual(customerPart + customer, customerPart);
}

} // namespace plenara
