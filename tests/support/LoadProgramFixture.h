#pragma once
// A small job database of the load program (the file at CalorinPath): its open job
// (custdata and node rows under 'working') and a few saved jobs with a load root, a
// system and rooms. The same customer rows can go into the program's own job
// database, so both job lists are searched over the same names.
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Schema.h"

#include <QDir>
#include <QStringList>

namespace plenara::test {

struct CustomerFixtureRow {
    const char* job;
    const char* tempjob;
    const char* name;
    const char* consultant;
};

// Saved jobs chosen so that patterns and quotes tell rows apart; "41" stands before
// "4?" so that a pattern match of "4?" would take the wrong job.
inline const QList<CustomerFixtureRow>& CustomerFixtureRows()
{
    static const QList<CustomerFixtureRow> rows = {
        {"L-100", "L-100", "Anderson, Paul", "Mia Ortiz"},
        {"L-120", "L-120", "Baker & Sons", "Tom O'Neil"},
        {"41", "41", "Fisher", "Mia Ortiz"},
        {"4?", "4?", "Garcia", "Ann Lee"},
        {"L-212", "L-212", "Carter 50% Off", "Ann Lee"},
        {"L_3", "L_3", "Dunn", "Ann Lee"},
        {"L3", "L3", "O\"Hara", "Bob Stone"},
        {"Q'1", "Q'1", "Quinn", "Bob Stone"},
    };
    return rows;
}

inline void InsertCustomerRows(Db& db, bool withWorking, const QString& workingTempjob = "L-200")
{
    Transaction tx(db);
    const QString sql = QStringLiteral(
        "INSERT INTO custdata (Job, tempjob, Name, Address1, Address2, City, State, Zip, HomePh, WorkPh, email, "
        "SalesConsultant, Instnotes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const CustomerFixtureRow& r : CustomerFixtureRows()) {
        const QString n = QString::fromUtf8(r.name);
        db.exec(sql, {r.job, r.tempjob, n, n + " Street 1", "Unit 2", "Springfield", "IL", "62701", "555-0100",
                      "555-0199", "a@b.example", r.consultant, "notes of " + n});
    }
    if (withWorking)
        db.exec(sql, {"working", workingTempjob, "Evans Open", "9 Elm", QVariant(), "Dover", "DE", "19901", "555-0111",
                      QVariant(), "e@f.example", "Zed Ray", "open notes"});
    tx.commit();
}

// The load program's database file in folder; CalorinPath points at it.
struct LoadProgramFixture {
    QString path;
    explicit LoadProgramFixture(const QString& folder, bool withWorking = true, const QString& workingTempjob = "L-200")
        : path(QDir(folder).filePath(QStringLiteral("calorin-loaddata.mdb")))
    {
        Db db(QStringLiteral("loadfixture"));
        db.open(path, false);
        CreateSchema(db, DbFile::LoadProgram);
        InsertCustomerRows(db, withWorking, workingTempjob);
        // Each job has a load root, one system and two rooms.
        Transaction tx(db);
        QStringList jobs;
        for (const CustomerFixtureRow& r : CustomerFixtureRows())
            jobs << QString::fromUtf8(r.job);
        if (withWorking)
            jobs << QStringLiteral("working");
        for (const QString& job : jobs) {
            db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name) VALUES (?, 0, NULL, 'load', 'Load')", {job});
            db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name) VALUES (?, 1, 0, 'system', 'Main')", {job});
            db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, CFM) VALUES (?, 2, 1, 'room', 'Kitchen', '120')", {job});
            db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, CFM) VALUES (?, 3, 1, 'room', 'Bed 1', '90')", {job});
        }
        tx.commit();
        app().CalorinPath = path;
    }
};

} // namespace plenara::test
