#include "JobStore.h"
#include "AddCommands.h"
#include "core/DesignTree.h"
#include "NodeSelection.h"
#include "TreeClipboard.h"
#include "TreeLookups.h"
#include "TreeState.h"
#include "core/AppState.h"
#include "core/BusyCursor.h"
#include "core/Editor.h"
#include "core/Errors.h"
#include "core/ErrorLog.h"
#include "core/TextTests.h"
#include "core/NodeStore.h"
#include "core/Prompter.h"
#include "core/Schema.h"
#include "core/Trap.h"

namespace plenara {

namespace {

const QString modMain = QStringLiteral("modMain");
const QString working = QStringLiteral("working");

// The root, one system and its two default trunks.
constexpr int FreshJobNodes = 4;

// Set while the exit check ends the program: AppExit runs the check again, and by
// then the job is settled (the page's typing was saved or given up).
bool g_exitSettled = false;

// Set by an entry on a node page since the job was last opened or saved.
bool g_jobEntries = false;

void endProgram()
{
    FlagGuard settled(g_exitSettled);
    AppExit();
}

// The six editors whose SaveNode the job store calls, in the order it compares them.
const QStringList& nodeEditorForms()
{
    static const QStringList forms = {QStringLiteral("frmreturntnk"), QStringLiteral("frmCustInfo"),
                                      QStringLiteral("frmTrunk"),     QStringLiteral("frmReturnRout"),
                                      QStringLiteral("frmSystem"),    QStringLiteral("frmRunout")};
    return forms;
}

DesignTree& tree()
{
    if (!app().tree)
        throw PlenaraError(91, QStringLiteral("The design tree is not there"));
    return *app().tree;
}

QString jobNumber()
{
    return app().editors ? app().editors->jobNumber() : QString();
}

void setJobNumber(const QString& job)
{
    if (app().editors)
        app().editors->setJobNumber(job);
}

void emptyJobNumber()
{
    if (app().editors)
        app().editors->emptyJobNumber();
}

// Sends the user to the Job# box; the tree shows the customer node with its page.
void focusJobNumber()
{
    if (app().tree)
        if (TreeNode* cust = app().tree->find(QStringLiteral("custinfo")))
            app().tree->select(cust);
    if (app().editors)
        app().editors->focusJobNumber();
}

void clearClipboard()
{
    ClearClipboard(); // the tablet drop's keys go with it
}

// The column of a job table that holds the job key ("Job" or "job").
QString jobColumn(const QStringList& columns)
{
    for (const QString& c : columns)
        if (c.compare(QLatin1String("Job"), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// Records the saved job the working rows now belong to (empty: a new job).
void setSavedUnder(Db& db, const QString& number)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM JobOrigin"));
    db.exec(QStringLiteral("INSERT INTO JobOrigin (SavedAs) VALUES (coalesce(?,''))"), {number});
    tx.commit();
}

QString whoseJob(const QString& customer)
{
    return customer.trimmed().isEmpty() ? QStringLiteral("; that job has no customer name")
                                        : QStringLiteral(", the job of customer ") + customer;
}

// The question of a failed exit check, given the failure's words; typed: the page
// on screen holds what its row does not.
QString closeAnywayText(const QString& reason, bool typed)
{
    return QStringLiteral("The open job could not be checked before the program closes. ") + reason +
           QStringLiteral("\r\n\r\nClose the program anyway? ") +
           (typed ? QStringLiteral("What you typed on the page on screen is then lost. ") : QString()) +
           QStringLiteral("The job as it was last written is offered when the program starts again.");
}

void addFreshRoot(DesignTree& t)
{
    TreeNode* root = t.add(nullptr, QStringLiteral("n0"), QStringLiteral("2. Plenara"));
    t.setImage(root, QStringLiteral("House"));
    t.setTag(root, QStringLiteral("load"));
    WriteNodeRow(root); // a failure passes on: the fresh job is written whole or not at all
}

} // namespace

NodeLook LookForTag(const QString& tag)
{
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    static const QHash<QString, int> index = {
        {QStringLiteral("load"), 0},      {QStringLiteral("system"), 1},    {QStringLiteral("block"), 0},
        {QStringLiteral("cfm"), 0},       {QStringLiteral("runout"), 2},    {QStringLiteral("window"), 3},
        {QStringLiteral("runoutftg"), 4}, {QStringLiteral("returntnk"), 5}, {QStringLiteral("ReturnRout"), 6},
        {QStringLiteral("floor"), 7},     {QStringLiteral("trunk"), 8},     {QStringLiteral("zone"), 9},
    };
    switch (index.value(tag, -1)) {
    case 0: return {QStringLiteral("House"), {}, false};
    case 1: return {QStringLiteral("system"), blue, true};
    case 2: return {QStringLiteral("branchrun"), red, false};
    case 3: return {QStringLiteral("Window"), {}, false};
    case 4: return {QStringLiteral("branchrun"), {}, false};
    case 5: return {QStringLiteral("maintrunk"), blue, true};
    case 6: return {QStringLiteral("branchrun"), blue, false};
    case 7: return {QStringLiteral("floor"), {}, false};
    case 8: return {QStringLiteral("maintrunk"), red, true};
    case 9: return {QString(), red, true};
    default: return {};
    }
}

bool IsWorkingKey(const QString& job)
{
    return job.compare(working, Qt::CaseInsensitive) == 0;
}

JobNumberFault CheckJobNumber(const QString& number)
{
    for (const QChar c : number)
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c.category() == QChar::Other_Control)
            return JobNumberFault::Symbol;
    const QString bare = number.trimmed();
    if (bare.isEmpty())
        return JobNumberFault::Blank;
    if (IsWorkingKey(bare))
        return JobNumberFault::Reserved;
    return JobNumberFault::None;
}

QString JobNumberMessage(JobNumberFault fault)
{
    switch (fault) {
    case JobNumberFault::Blank: return QStringLiteral("You must enter a job number before saving!");
    case JobNumberFault::Reserved:
        return QStringLiteral("You cannot use the job number 'working'. It is reserved in the program.");
    case JobNumberFault::Symbol: return QStringLiteral("Job Number cannot this symbol.");
    case JobNumberFault::None: break;
    }
    return {};
}

QString CutJobNumber(const QString& number)
{
    return CutAtCharacter(number, JobNumberLength);
}

bool JobNumberTooLong(const QString& number)
{
    return CodePointCount(number) > JobNumberLength;
}

void TellJobNumberCut(const QString& number, bool tellTaken)
{
    if (!JobNumberTooLong(number))
        return;
    const QString kept = CutJobNumber(number);
    QString said = JobNumberCutMessage(number, kept);
    try {
        if (tellTaken && IsAnotherSavedJob(kept))
            said += QStringLiteral("\r\n\r\n") + JobNumberTakenText(kept, SavedJobCustomer(kept));
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(modMain, QStringLiteral("TellJobNumberCut()"));
    }
    Message(said, Icon::Exclamation);
}

void TellJobNumberTaken(const QString& number)
{
    if (number.isEmpty())
        return;
    if (JobNumberTooLong(number)) {
        TellJobNumberCut(number);
        return;
    }
    try {
        if (!IsAnotherSavedJob(number))
            return;
        Message(JobNumberTakenText(number, SavedJobCustomer(number)), Icon::Exclamation);
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(modMain, QStringLiteral("TellJobNumberTaken()"));
    }
}

QString JobNumberTakenFact(const QString& kept, const QString& customer)
{
    return QStringLiteral("Job number ") + kept + QStringLiteral(" is already the number of another saved job") +
           whoseJob(customer) + QLatin1Char('.');
}

QString JobNumberTakenText(const QString& kept, const QString& customer)
{
    return JobNumberTakenFact(kept, customer) +
           QStringLiteral(" Give this job a number of its own in the Job# box before you save it.");
}

namespace {
// Never the Job# box: what is typed there is the number to save under, not the job
// the rows came from. Without a record (the start-up check makes one) no saved job
// is this job's own.
QString savedUnder()
{
    const Row r = app().JobDB.first(QStringLiteral("SELECT SavedAs FROM JobOrigin LIMIT 1"));
    return r.isEmpty() ? QString() : r.value(0).toString();
}
} // namespace

bool IsAnotherSavedJob(const QString& number)
{
    // Job compares without letter case, as the save's delete and copy do. An empty
    // text may come bound as Null.
    return app().JobDB
        .scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? AND NOT Job=coalesce(?,'') LIMIT 1"),
                {number, savedUnder()})
        .isValid();
}

QString SavedJobCustomer(const QString& number)
{
    return app().JobDB.scalar(QStringLiteral("SELECT Name FROM custdata WHERE Job=? LIMIT 1"), {number}).toString();
}

QString ReplaceAnotherJobQuestion(const QString& number, const QString& customer)
{
    return QStringLiteral("Job ") + number + QStringLiteral(" is another saved job") + whoseJob(customer) +
           QStringLiteral(". Do you want to replace it with this job?");
}

QString JobNumberCutMessage(const QString& number, const QString& kept)
{
    // Counted as the user sees characters; the stored bound is in code points, which
    // the user cannot see, so it is not named.
    return QStringLiteral("Job number ") + number + QStringLiteral(" is longer than a saved job number can be. It is "
                                                                   "saved under its first ") +
           QString::number(VisibleCharacterCount(kept)) + QStringLiteral(" characters: ") + kept + QLatin1Char('.');
}

bool AcceptJobNumber(const QString& number)
{
    const JobNumberFault fault = CheckJobNumber(number);
    if (fault == JobNumberFault::None)
        return true;
    if (fault == JobNumberFault::Symbol)
        emptyJobNumber();
    Message(JobNumberMessage(fault), fault == JobNumberFault::Symbol ? Icon::None : Icon::Exclamation);
    focusJobNumber();
    return false;
}

QString JobNotOpenedText(const QString& job, const QString& reason)
{
    return QStringLiteral("Job ") + job + QStringLiteral(" could not be opened. ") + reason
           + QStringLiteral("\r\n\r\nThe open job is as it was.");
}

void CopyJob(Db& db, const QString& source, const QString& target)
{
    for (const QString& table : JobTables()) {
        // The column list comes from the database itself, so a table with more
        // columns than this build knows is still copied whole.
        const QStringList columns = db.columns(table);
        const QString job = jobColumn(columns);
        if (job.isEmpty())
            throw PlenaraError(err::Database, QStringLiteral("Table %1 has no Job column").arg(table));
        QStringList into, from;
        for (const QString& c : columns) {
            into << quoteId(c);
            from << (c == job ? QStringLiteral("?") : quoteId(c));
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4=?")
                    .arg(quoteId(table), into.join(QLatin1Char(',')), from.join(QLatin1Char(',')), quoteId(job)),
                {target, source});
    }
}

void CopyJob(const QString& source, const QString& target)
{
    CopyJob(app().JobDB, source, target);
}

void DeleteJobRows(Db& db, const QString& job)
{
    Transaction tx(db);
    for (const QString& table : {QStringLiteral("custdata"), QStringLiteral("nodes"), QStringLiteral("IVDAreas"),
                                 QStringLiteral("IVDSettings"), QStringLiteral("intloads")})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE Job=?").arg(quoteId(table)), {job});
    tx.commit();
}

bool WorkingJobHasWork()
{
    // Typing on the customer page reaches the row at every key; a page whose write
    // failed, or an import not written yet, holds what the row does not.
    if (EditorHost* host = app().editors)
        if (Editor* cust = host->editor(QStringLiteral("frmCustInfo")); cust && cust->hasUnsavedEdits())
            return true;
    Db& db = app().JobDB;
    for (const QString& table : {QStringLiteral("custdata"), QStringLiteral("intloads"), QStringLiteral("IVDAreas"),
                                 QStringLiteral("IVDSettings")})
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Job='working' LIMIT 1").arg(quoteId(table))).isValid())
            return true;
    return db.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE Job='working'")).toInt() > FreshJobNodes;
}

void NoteJobEntry()
{
    g_jobEntries = true;
}

bool WorkingJobDiffersFromSaved()
{
    if (!WorkingJobHasWork())
        return false;
    if (g_jobEntries)
        return true;
    if (EditorHost* host = app().editors)
        for (Editor* page : {host->editor(QStringLiteral("frmCustInfo")), host->activeEditor()})
            if (page && page->hasUnsavedEdits())
                return true;
    const QString number = jobNumber();
    Db& db = app().JobDB;
    if (CheckJobNumber(number) != JobNumberFault::None
        || !db.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? LIMIT 1"), {number}).isValid())
        return true; // never saved under its number
    for (const QString& table : JobTables()) {
        const QStringList columns = db.columns(table);
        const QString job = jobColumn(columns);
        // Of the nodes the tree's shape and names: what a page or the reports work
        // out from the entries is written again at every showing and every run.
        const bool nodes = table.compare(QLatin1String("nodes"), Qt::CaseInsensitive) == 0;
        static const QStringList shape = {QStringLiteral("Node"), QStringLiteral("Parent"), QStringLiteral("Tag"),
                                          QStringLiteral("Name"), QStringLiteral("nameprefix")};
        QStringList compared;
        for (const QString& c : columns)
            if (c != job && (!nodes || shape.contains(c, Qt::CaseInsensitive)))
                compared << QStringLiteral("coalesce(%1,'')").arg(quoteId(c)); // an empty box is stored as ''
        const QString rowsOf = QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(compared.join(QLatin1Char(',')), quoteId(table), quoteId(job));
        const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?").arg(quoteId(table), quoteId(job));
        if (db.scalar(count, {working}).toLongLong() != db.scalar(count, {number}).toLongLong())
            return true;
        const QString missing = QStringLiteral("SELECT 1 FROM (%1 EXCEPT %1) LIMIT 1");
        if (db.scalar(missing.arg(rowsOf), {working, number}).isValid()
            || db.scalar(missing.arg(rowsOf), {number, working}).isValid())
            return true;
    }
    return false;
}

namespace {

// The tree with the two fixed nodes alone.
void startTree(DesignTree& t)
{
    t.clear();
    clearClipboard();
    // Sorted from the start, so that a resumed job lists its top nodes in the
    // same order as a fresh one.
    t.setTopSorted(true);
    TreeNode* cust = t.add(nullptr, QStringLiteral("custinfo"), QStringLiteral("1. Customer Information"));
    t.setImage(cust, QStringLiteral("custinfo"));
    t.setTag(cust, QStringLiteral("custinfo"));
    TreeNode* setup = t.add(nullptr, QStringLiteral("setup"), QStringLiteral("Setup"));
    t.setImage(setup, QStringLiteral("setup"));
    t.setTag(setup, QStringLiteral("setup"));
}

// The fresh job below the fixed nodes: the root and one default system with their
// rows, and no saved job as its origin. The caller holds the transaction that also
// removed the old rows, so that a crash or a failure leaves the old job whole with
// its origin, or the new one whole without one. On a failure its nodes leave the
// tree again.
void buildFreshJob(DesignTree& t, Db& db)
{
    try {
        addFreshRoot(t);
        AddSystemNodes();
        if (TreeNode* root = t.find(QStringLiteral("n0")))
            t.setExpanded(root, true);
        setSavedUnder(db, QString());
    } catch (...) {
        if (TreeNode* root = t.find(QStringLiteral("n0")))
            t.remove(root);
        throw;
    }
}

} // namespace

void MakeTree()
{
    TrapVoid(modMain, QStringLiteral("MakeTree()"), [] {
        DesignTree& t = tree();
        Db& db = app().JobDB;
        const bool leftOpen = db.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job='working' LIMIT 1")).isValid();
        startTree(t);

        if (leftOpen) {
            const Answer a = Ask(QStringLiteral("There appears to have been a job in progress when the program was last "
                                                "quit. This could be because of a program error or computer crash. Would "
                                                "you like to resume it?"),
                                 Buttons::YesNo, Icon::Question);
            if (a != Answer::No) {
                LoadJob(working);
                return;
            }
        }
        Transaction tx(db);
        if (leftOpen)
            DeleteJobRows(db, working);
        buildFreshJob(t, db);
        tx.commit();
    });
}

bool LoadJob(const QString& job)
{
    return Trap(modMain, QStringLiteral("LoadJob()"), false, [&] {
        DesignTree& t = tree();
        Db& db = app().JobDB;
        const bool resume = IsWorkingKey(job);

        if (!resume) {
            try {
                // Look before touching anything: a job that is not there leaves the
                // open job as it is.
                if (!db.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? LIMIT 1"), {job}).isValid()) {
                    Message(QStringLiteral("Sorry, Job ") + job + QStringLiteral(" not found!"), Icon::Exclamation);
                    return false;
                }
                Transaction tx(db);
                DeleteJobRows(db, working);
                CopyJob(db, job, working);
                setSavedUnder(db, job);
                tx.commit();
            } catch (...) {
                // Nothing was replaced; a busy database must not look like a click
                // that did nothing.
                if (app().DebugMode)
                    throw;
                const QString reason = failureText(DbFile::Job, Naming::WithFileName);
                LogException(modMain, QStringLiteral("LoadJob()"));
                Message(JobNotOpenedText(job, reason), Icon::Exclamation);
                return false;
            }
            // The link belonged to the job that was open; this one reads no rooms
            // from the load program until it is linked again.
            treeState().CalorinTempJob.clear();
            treeState().CalorinJob.clear();
            setJobNumber(job);
        }

        const auto rows = db.rows(QStringLiteral("SELECT Node, Parent, Name, nameprefix, Tag, Expanded FROM nodes "
                                                 "WHERE Job='working' ORDER BY Node, Parent"));
        bool rebuilt = false;
        if (rows.empty()) {
            Message(QStringLiteral("Sorry, Job ") + job + QStringLiteral(" not found!"), Icon::Exclamation);
        } else {
            clearClipboard();
            // Everything but the two fixed nodes goes: the old root whatever the
            // tree holds, and any other top-level node of the previous job.
            for (TreeNode* top : std::vector<TreeNode*>(t.topLevel()))
                if (top->key() != QLatin1String("custinfo") && top->key() != QLatin1String("setup"))
                    t.remove(top);

            for (const Row& r : rows) {
                const QString key = QStringLiteral("n") + r.value(0).toString();
                const QVariant parent = r.value(1);
                QString prefix = r.value(3).toString() + QLatin1Char(' ');
                prefix = BlankIfEqual(prefix, QStringLiteral(" "));
                const QString name = r.value(2).toString();
                const QString tag = r.value(4).toString();
                try {
                    TreeNode* node = nullptr;
                    if (parent.isNull() || parent.toString().isEmpty()) {
                        node = t.add(nullptr, key, name);
                    } else {
                        TreeNode* p = t.find(QStringLiteral("n") + parent.toString());
                        if (!p)
                            throw PlenaraError(err::MalformedJob,
                                               QStringLiteral("Invalid node - possible malformed job.\r\nNode ") + key +
                                                   QStringLiteral(" - ") + prefix + name + QStringLiteral(" has no parent."),
                                               modMain);
                        node = t.add(p, key, prefix + name);
                    }
                    const NodeLook look = LookForTag(tag);
                    if (!look.image.isEmpty())
                        t.setImage(node, look.image);
                    if (look.color.isValid())
                        t.setColor(node, look.color);
                    if (look.bold)
                        t.setBold(node, true);
                    t.setTag(node, tag);
                    t.setExpanded(node, r.value(5).toInt() == 1);
                } catch (...) {
                    if (app().DebugMode)
                        throw;
                    LogException(modMain, QStringLiteral("LoadJob()"));
                }
            }
            // Every row in its place now, not at the first press of a node.
            for (TreeNode* top : std::vector<TreeNode*>(t.topLevel()))
                if (top->key() != QLatin1String("custinfo") && top->key() != QLatin1String("setup"))
                    KeepSubtreeInOrder(top);

            {
                FlagGuard suppress(treeState().SuppressEvents);
                if (TreeNode* cust = t.find(QStringLiteral("custinfo")))
                    NodeClick(cust);
            }
            if (TreeNode* root = t.find(QStringLiteral("n0")))
                t.setExpanded(root, true);
            rebuilt = true;
        }
        // A number too long for the box is told once the customer page shows the
        // job it belongs to.
        if (!resume)
            TellJobNumberCut(job);

        if (resume) {
            // The number the user typed, as the customer row keeps it; none without
            // a row. "working" is the rows' key, never a number to show (an earlier
            // version showed it there and wrote it back from the box).
            const Row c = db.first(QStringLiteral("SELECT tempjob FROM custdata WHERE Job='working' LIMIT 1"));
            QString typed = c.isEmpty() ? QString() : c.value(0).toString();
            if (IsWorkingKey(typed))
                typed.clear();
            setJobNumber(typed);
            if (!c.isEmpty()) {
                TellJobNumberCut(typed);
                treeState().CalorinTempJob = typed;
            }
        }
        if (rebuilt)
            g_jobEntries = false;
        return rebuilt;
    });
}

bool SaveJob()
{
    return Trap(modMain, QStringLiteral("SaveJob()"), false, [] {
        if (!AcceptJobNumber(jobNumber()))
            return false;

        // What the editor on screen shows goes into the working rows first; when that
        // fails, the job is not saved without it.
        try {
            if (EditorHost* host = app().editors)
                if (Editor* active = host->activeEditor())
                    if (nodeEditorForms().contains(active->formName())) {
                        active->SaveNode();
                        // The page's own words for why (they name the cause).
                        if (active->saveFailed()) {
                            const QString why = active->saveFailure();
                            throw PlenaraError(err::Database, why.isEmpty() ? QStringLiteral("The values on screen "
                                                                                             "could not be stored.")
                                                                            : why);
                        }
                    }
        } catch (...) {
            if (app().DebugMode)
                throw;
            const QString reason = failureText(DbFile::Job);
            LogException(modMain, QStringLiteral("SaveJob()"));
            Message(QStringLiteral("Job ") + jobNumber() + QStringLiteral(" was not saved. ") + reason,
                    Icon::Exclamation);
            return false;
        }

        const QString target = jobNumber();
        if (!AcceptJobNumber(target))
            return false;
        Db& db = app().JobDB;
        // A locked database fails already at the look-up: that too is the save's
        // failure and is said as such.
        try {
            if (IsAnotherSavedJob(target)) {
                // Another job's number in the box: one routine Yes must not replace it.
                if (Ask(ReplaceAnotherJobQuestion(target, SavedJobCustomer(target)), Buttons::YesNoDefaultNo,
                        Icon::Question) != Answer::Yes)
                    return false;
            } else if (db.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? LIMIT 1"), {target}).isValid()) {
                if (Ask(QStringLiteral("Job ") + target + QStringLiteral(" already exists. Do you want to overwrite it?"),
                        Buttons::YesNo, Icon::Question) == Answer::No)
                    return false;
            }

            // The saved job is replaced whole or not at all.
            Transaction tx(db);
            DeleteJobRows(db, target);
            CopyJob(db, working, target);
            setSavedUnder(db, target);
            tx.commit();
            g_jobEntries = false;
        } catch (...) {
            if (app().DebugMode)
                throw;
            const QString reason = failureText(DbFile::Job);
            LogException(modMain, QStringLiteral("SaveJob()"));
            Message(QStringLiteral("Job ") + target + QStringLiteral(" was not saved. ") + reason,
                    Icon::Exclamation);
            return false;
        }
        Message(QStringLiteral("Saved job ") + target + QStringLiteral(" successfully!"), Icon::Information);
        return true;
    });
}

void NewJob()
{
    if (Ask(QStringLiteral("Are you sure you want to clear this job and start a new job?"), Buttons::YesNo,
            Icon::Question) != Answer::Yes)
        return;
    WaitCursor wait;
    DesignTree& t = tree();
    Db& db = app().JobDB;
    FlagGuard suppress(treeState().SuppressEvents);
    bool treeChanged = false;
    try {
        // The old rows go and the new job's come in one transaction: a crash at any
        // step leaves the old job whole with its origin, or the new one. Another
        // program's lock or a read-only file refuses it before the tree changes.
        Transaction tx(db);
        DeleteJobRows(db, working);
        treeChanged = true;
        startTree(t);
        buildFreshJob(t, db);
        tx.commit();
    } catch (...) {
        if (app().DebugMode)
            throw;
        const QString reason = failureText(DbFile::Job, Naming::WithFileName);
        LogException(modMain, QStringLiteral("NewJob()"));
        if (treeChanged) {
            // The tree shows the job that the rows still hold; the link and the
            // entries of the open job stay as they were.
            const QString tempJob = treeState().CalorinTempJob;
            const QString loadJob = treeState().CalorinJob;
            const bool entries = g_jobEntries;
            startTree(t);
            LoadJob(working);
            treeState().CalorinTempJob = tempJob;
            treeState().CalorinJob = loadJob;
            g_jobEntries = entries;
        }
        Message(QStringLiteral("A new job could not be started. ") + reason
                    + QStringLiteral("\r\n\r\nThe open job is as it was."),
                Icon::Exclamation);
        return;
    }
    g_jobEntries = false;
    treeState().CalorinTempJob.clear();
    treeState().CalorinJob.clear();
    if (app().editors)
        app().editors->reloadEditors();
    if (TreeNode* cust = t.find(QStringLiteral("custinfo"))) {
        t.select(cust);
        NodeClick(cust);
    }
}

void CheckExit(bool& cancel, bool mayStay)
{
    if (g_exitSettled)
        return;
    Step step = Step::Read;
    try {
        Db& db = app().JobDB;
        // A fresh job that nobody touched ends without a question; anything more asks.
        if (!WorkingJobHasWork()) {
            step = Step::Write;
            DeleteJobRows(db, working);
            endProgram();
            return;
        }
        switch (Ask(QStringLiteral("Would you like to save the current job?"), Buttons::YesNoCancel, Icon::Question)) {
        case Answer::Yes:
            if (!AcceptJobNumber(jobNumber())) {
                cancel = true;
            } else if (SaveJob()) {
                step = Step::Write;
                DeleteJobRows(db, working);
                endProgram();
            } else {
                cancel = true;
            }
            break;
        case Answer::No:
            step = Step::Write;
            DeleteJobRows(db, working);
            endProgram();
            break;
        default:
            cancel = true;
            break;
        }
    } catch (...) {
        if (app().DebugMode)
            throw;
        const QString reason = failureText(DbFile::Job, Naming::Plain, step);
        LogException(modMain, QStringLiteral("CheckExit()"));
        // A program that must end is not asked; its working rows stay for the next start.
        if (!mayStay)
            return;
        const Editor* page = app().editors ? app().editors->activeEditor() : nullptr;
        if (Ask(closeAnywayText(reason, page && page->hasUnsavedEdits()), Buttons::YesNoDefaultNo, Icon::Question)
            == Answer::Yes)
            endProgram();
        else
            cancel = true;
    }
}

bool SaveActiveEditor()
{
    if (treeState().SuppressEvents || !app().editors)
        return true;
    Editor* active = app().editors->activeEditor();
    if (!active || !nodeEditorForms().contains(active->formName()))
        return true;
    if (active->formName() == QLatin1String("frmCustInfo")) {
        active->SaveNode();
        return true;
    }
    if (!NodeExists(active->txtID()))
        return true;
    active->SaveNode();
    return !active->saveFailed();
}

} // namespace plenara
