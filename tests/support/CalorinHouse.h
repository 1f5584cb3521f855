#pragma once
// A house in the load program's job database (the file at CalorinPath): job "H-1",
// saved and open, with two systems and eight rooms. "Main Floor" holds its rooms
// directly, "Upper Floor" under a block, so that the walk up to the system is
// needed; both systems have a "Kitchen". link() ties the open job to it the way the
// customer page's import does.
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "jobinfo/LoadProgramLink.h"

#include <QDir>

namespace plenara::test {

struct CalorinHouse {
    QString path;

    explicit CalorinHouse(const QString& folder) : path(QDir(folder).filePath(QStringLiteral("calorin-house.mdb")))
    {
        Db db(QStringLiteral("housefixture"));
        db.open(path, false);
        CreateSchema(db, DbFile::LoadProgram);
        Transaction tx(db);
        for (const char* job : {"working", "H-1"}) {
            db.exec("INSERT INTO custdata (Job, tempjob, Name) VALUES (?, 'H-1', 'Holm')", {job});
            const char* rows[][5] = {
                {"0", nullptr, "load", "Holm house", nullptr},  {"1", "0", "system", "Main Floor", "815"},
                {"2", "1", "room", "Kitchen", "250"},            {"3", "1", "room", "Living", "300"},
                {"4", "1", "room", "Dining", "85"},              {"5", "1", "room", "Bath", "40"},
                {"6", "0", "system", "Upper Floor", "335"},      {"7", "6", "block", "Bedrooms", nullptr},
                {"8", "7", "room", "Bed 1", "120"},              {"9", "7", "room", "Bed 2", "110"},
                {"10", "7", "room", "Hall", "60"},               {"11", "6", "room", "Kitchen", "45"},
            };
            for (const auto& r : rows)
                db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, designcfm) VALUES (?,?,?,?,?,?)",
                        {job, r[0], r[1] ? QVariant(r[1]) : QVariant(), r[2], r[3], r[4] ? QVariant(r[4]) : QVariant()});
        }
        tx.commit();
        app().CalorinPath = path;
    }

    // The open job linked to the load program's open job (CalorinTempJob "H-1").
    void link() const
    {
        Db& db = app().CalorinDB;
        if (!OpenLoadProgramDb())
            return;
        if (const auto c = ReadLoadProgramOpenJob(db))
            LinkToLoadProgramOpenJob(*c);
    }

    // Renames a room of job "H-1" (the load program's own edit, between openings).
    void renameRoom(int node, const QString& name) const
    {
        exec("UPDATE nodes SET Name=? WHERE Job='H-1' AND Node=?", {name, node});
    }

    // Any other edit of the load program's file, between openings.
    void exec(const QString& sql, const QVariantList& binds = {}) const
    {
        Db db(QStringLiteral("houseedit"));
        db.open(path, false);
        db.exec(sql, binds);
    }

    // A second saved job made from the same template as "H-1": the same rooms under
    // the same numbers and names.
    void copyJob(const QString& job) const
    {
        exec("INSERT INTO custdata (Job, tempjob, Name) VALUES (?, ?, 'Holm annex')", {job, job});
        exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, designcfm) SELECT ?, Node, Parent, Tag, Name, designcfm "
             "FROM nodes WHERE Job='H-1'",
             {job});
    }
};

} // namespace plenara::test
