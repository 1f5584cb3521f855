#pragma once
// The company row of the settings database (the one row of table company) and the
// company data as the report page header prints it: the settings screen's boxes as
// they stand, applied or not.
#include <QString>
#include <QStringList>
#include <optional>

namespace plenara {

struct CompanyData {
    QString Company;    // "Company Name:"
    QString Address;    // "Address:"
    QString City;       // "City:"
    QString State;      // "State:"
    QString Zip;        // "Zip:"
    QString phone;      // "Phone:"
    QString fax;        // "Fax:" (not printed)
    QString email;      // "Email:"
    QString consultant; // "Sales Consultant:" (not printed)

    static constexpr int FieldCount = 9;
    // By box index 0 to 8 (txtcust(0) to txtcust(8)), in the column order below.
    QString field(int index) const;
    void setField(int index, const QString& text);
    bool operator==(const CompanyData&) const = default;
};

// The columns of table company in box order.
const QStringList& CompanyColumns();

// The first row of table company (a Null column reads as empty text); nullopt when
// the table is empty. Raises on a database failure.
std::optional<CompanyData> ReadCompanyRow();
// Writes the first row, adding it when the table is empty. Raises on a failure, and
// then nothing is written.
void WriteCompanyRow(const CompanyData& data);

// What shows the company boxes: the settings screen plugs itself in while it exists.
class CompanyBoxes {
public:
    virtual ~CompanyBoxes() = default;
    virtual CompanyData companyBoxes() const = 0;
};
void SetCompanyBoxes(CompanyBoxes* boxes);
CompanyBoxes* CurrentCompanyBoxes();

// The company data the page header prints: the boxes of the settings screen with
// whatever text they hold (edits not yet applied included); without a settings
// screen, the stored row (empty when there is none or it cannot be read).
CompanyData CompanyOnScreen();

} // namespace plenara
