#pragma once
// The open job's customer row (custdata, Job 'working') as the customer editor shows
// it, and the boxes other parts read from that editor.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace plenara {

class Db;

struct CustomerRecord {
    QDate date;            // Date; invalid when the row holds none
    QString dateText;      // the stored Date, whole, when it is not a date
    QString name;          // Name, box 0
    QString address1;      // Address1, box 1
    QString address2;      // Address2, box 2
    QString city;          // City, box 3
    QString state;         // State, box 4
    QString zip;           // Zip, box 5
    QString homePh;        // HomePh, box 6
    QString workPh;        // WorkPh, box 7
    QString email;         // email, box 8
    QString salesConsultant; // SalesConsultant, box 11
    QString instNotes;     // Instnotes, box 24

    bool operator==(const CustomerRecord&) const = default;
};

// The indices of the editor's text boxes in column order, and their columns.
const QList<int>& CustomerBoxIndices();
QString CustomerColumnOfBox(int index);
// A box's text in the record (index 0 to 8, 11, 24); the empty text for others.
QString CustomerBoxValue(const CustomerRecord& r, int index);
void SetCustomerBoxValue(CustomerRecord& r, int index, const QString& value);

// A stored Date read back: a date, a date and time, "MM/dd/yyyy" text, or the
// "M/d/yyyy h:mm:ss AM" text of older files; invalid for any other text.
QDate ParseStoredDate(const QVariant& stored);

// The first working customer row; nothing when there is none. Failures pass on.
std::optional<CustomerRecord> ReadWorkingCustomer(Db& db);

// Writes the first working customer row (adding it when missing) with the job
// number in tempjob; true when it added the row. Failures pass on.
bool WriteWorkingCustomer(Db& db, const CustomerRecord& record, const QString& jobNumber);
// Deletes the first working customer row. Failures pass on.
void DeleteWorkingCustomer(Db& db);

// The customer editor's boxes, as the report header and the job store read them,
// applied or not.
class CustomerBoxes {
public:
    virtual ~CustomerBoxes() = default;
    // The text of box txtcust(index): 0 to 8, 10 (the job number), 11 and 24.
    virtual QString txtcust(int index) const = 0;
    // The date box's date; invalid when the box is empty or unreadable.
    virtual QDate customerDate() const = 0;
    virtual CustomerRecord customerRecord() const = 0;
};

// The loaded customer editor's boxes, or nullptr when there is none.
CustomerBoxes* CustomerEditorBoxes();

} // namespace plenara
