/*
 * Drives the CFM snapshot window of a supply or return runout. It shows a seven-column grid of the
 * rooms of the linked load-program job that belong to the runout's system, with the runout's share
 * of each room's airflow. ButtonClicked opens it: it records the runout's key and tree serial,
 * fills the grid (fill, the subclass's fillRow and afterFill), and keeps the ticks, the stored
 * link and four boxes as they stood at opening. AfterEdit and CalculatorClosed refuse what cannot
 * be taken and put the row back, and SaveSelections writes through the subclass's save. Writes
 * first check through ownsRunout that the node opened for is still the same runout. Free functions
 * here also build the texts told when the load job is unlinked or unknown, and RelinkNotice counts
 * runouts whose given room is no longer listed.
 */
#include "CfmSnapshot.h"
#include "ReturnSnapshot.h"
#include "SupplySnapshot.h"

#include "core/AppState.h"
#include "tree/TreeState.h"
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/OpenDb.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "editors/NodeEditor.h"
#include "editors/RunoutEditorBase.h"
#include "sizing/DuctSize.h"
#include "tree/JobStore.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace plenara {

// The heading row is row 0: fill keeps only it with setRowCount(1), and every loop over rooms
// starts at 1. The order matches the column constants, for example Room at 0, Required at 2 and
// NodeCol at 6.
const QStringList CfmSnapshot::Headers = {QStringLiteral("Room"),         QStringLiteral("Include"),
                                          QStringLiteral("Required CFM"), QStringLiteral("CFM this Runout"),
                                          QStringLiteral("Installed CFM"), QStringLiteral("Balance CFM"),
                                          QStringLiteral("Node")};

QString CfmSnapshot::NotSelectedText()
{
    return QStringLiteral("No System has been Selected. Please click on the System node and then select a System "
                          "from the System Dropdown.");
}
QString CfmSnapshot::NotLinkedText()
{
    return QStringLiteral("There are no rooms to choose from: this job is not linked to a job of the load program. On "
                          "the Customer Information page click \"Import\", then \"Use Current Job\" or \"Select\"; "
                          "then choose the system on the System page.");
}
QString CfmSnapshot::NoLoadSystemsText()
{
    return QStringLiteral("There are no rooms to choose from: the job of the load program this job is linked to has "
                          "no systems. Add a system to it in the load program, or link another job on the Customer "
                          "Information page (click \"Import\", then \"Use Current Job\" or \"Select\"); then "
                          "choose the system on the System page.");
}
QString CfmSnapshot::NotOpenedText()
{
    return QStringLiteral("The load calculation's database could not be opened: no room can be taken.");
}
QString CfmSnapshot::NotEditableText() { return QStringLiteral("This cell is not editable."); }
QString CfmSnapshot::NotANumberText() { return QStringLiteral("Error! Entry must be a number."); }
QString CfmSnapshot::RunoutGoneText()
{
    return QStringLiteral("The runout this snapshot was opened for is no longer in the design tree: nothing is "
                          "written.");
}
// 32767 is the same bound that ToStoredCfm applies after rounding.
QString CfmSnapshot::TooLargeText()
{
    return QStringLiteral("Error! An airflow above 32767 CFM cannot be stored.");
}
QString CfmSnapshot::BelowZeroText()
{
    return QStringLiteral("Error! A value below 0 cannot be used here.");
}

SnapshotConfig SnapshotConfig::supply()
{
    // A room given more than it requires is out of balance as much as one short of air.
    return {SnapshotKind::Supply, QStringLiteral("frmSnapshot"), QStringLiteral("Supply CFM Snapshot"), {6},
            QColor(255, 128, 128), CfmSnapshot::Balance, true, true};
}

SnapshotConfig SnapshotConfig::returnSide()
{
    return {SnapshotKind::Return, QStringLiteral("frmSnapshotRa"), QStringLiteral("Return CFM Snapshot"), {4, 5, 6},
            QColor(128, 128, 255), CfmSnapshot::Installed, false};
}

// Any kind other than Supply gets the return snapshot.
std::unique_ptr<CfmSnapshot> CfmSnapshot::create(SnapshotKind kind, SnapshotRunout& runout)
{
    if (kind == SnapshotKind::Supply)
        return std::make_unique<SupplySnapshot>(runout);
    return std::make_unique<ReturnSnapshot>(runout);
}

CfmSnapshot::CfmSnapshot(SnapshotConfig config, SnapshotRunout& runout)
    : m_config(std::move(config)), m_runout(runout), m_grid(7, Headers)
{
}

CfmSnapshot::~CfmSnapshot() = default;

// Row 0 and rows beyond the size set by the last recolour are never highlighted.
bool CfmSnapshot::highlighted(int row) const
{
    return row > 0 && row < int(m_highlight.size()) && m_highlight[row];
}

void CfmSnapshot::changed()
{
    if (onChange)
        onChange();
}

// A row is marked when its balance cell reads above 0, or below 0 when the configuration sets
// overServed. A balance of "-12" is marked only in the second case.
void CfmSnapshot::recolour()
{
    // Resized to the grid on each call, so highlighted never reads past it after rows change.
    m_highlight.assign(m_grid.rowCount(), false);
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        const double b = LeadingNumber(m_grid.text(r, m_config.balanceColumn));
        m_highlight[r] = b > 0 || (m_config.overServed && b < 0);
    }
}

// A temporary job, when set, wins over the saved CalorinJob. The result is empty when neither is
// set.
QString LinkedLoadJob()
{
    const TreeState& t = treeState();
    return !t.CalorinTempJob.isEmpty() ? t.CalorinTempJob : t.CalorinJob;
}

// A row in either table is enough. An empty query result gives an invalid value, so a job with
// neither reads false.
bool LoadProgramHoldsJob(const QString& job)
{
    Db& db = app().CalorinDB;
    return db.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? LIMIT 1"), {job}).isValid() ||
           db.scalar(QStringLiteral("SELECT 1 FROM custdata WHERE Job=? LIMIT 1"), {job}).isValid();
}

namespace {

// The linked job of the load program, as the system page lists its systems, holds
// none. False when that cannot be read: the system page's own list then stands.
bool linkedJobHasNoSystems(const QString& form)
{
    const QString job = LinkedLoadJob();
    AppState& a = app();
    // With no linked job or a load database that does not open, the answer is false, and the
    // caller then shows its general message.
    if (job.isEmpty() || !OpenDB(a.CalorinDB, a.CalorinPath, DbAccess::External))
        return false;
    try {
        // No system row gives an invalid value and so true.
        return !a.CalorinDB.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? AND Tag='system' LIMIT 1"), {job})
                    .isValid();
    } catch (...) {
        if (a.DebugMode)
            throw;
        LogException(form, QStringLiteral("vbtrun_Click(0)"));
        return false;
    }
}

// One room as the load program lists it, with every field kept as text.
struct ListedRow {
    QString node;
    QString name;
    QString required;
};

// The rooms of the load job that belong to its system of that name, by name.
// Failures pass on.
std::vector<ListedRow> listedRooms(const QString& job, const QString& system)
{
    std::vector<ListedRow> out;
    // Sorted by name in SQL. Each room is kept only when GetLoadSystemName puts its node in the
    // system asked for, so every room of the job costs one lookup.
    const auto rooms = app().CalorinDB.rows(
        QStringLiteral("SELECT Node, Name, designcfm FROM nodes WHERE Job=? AND Tag='room' ORDER BY Name ASC"), {job});
    for (const Row& r : rooms) {
        const QString node = r.value(0).toString();
        if (GetLoadSystemName(node, job) == system)
            out.push_back({node, r.value(1).toString(), r.value(2).toString()});
    }
    return out;
}

// What the system page and the snapshots say while the load job is not at hand:
// the lead, then the load jobs recorded and how to link one again.
QString linkAgainText(const QString& lead, const QStringList& recorded)
{
    // With no recorded job there is nothing to point to, so only the lead and a general hint are
    // given.
    if (recorded.isEmpty())
        return lead + QStringLiteral(": link it on the customer page to take the rooms' airflow.");
    // The load program's open job, never saved there, is taken by Use Current Job.
    QStringList named;
    bool open = false;
    for (const QString& job : recorded) {
        // A working key stands for the load program's unsaved job. It is counted as open and never
        // named.
        if (IsWorkingKey(job))
            open = true;
        else
            named << job;
    }
    QStringList from;
    if (!named.isEmpty())
        from << (named.size() == 1 ? QStringLiteral("load job ") : QStringLiteral("load jobs ")) +
                    CfmSnapshot::ListText(named);
    if (open)
        from << QStringLiteral("the job open in the load program");
    // For {"A12"} alone this gives 'select A12 and click "Select"'. For {"A12","B7"} plus an open
    // job it gives 'select the job and click "Select"' with the Use Current Job note.
    QString how;
    if (named.size() == 1 && !open)
        how = QStringLiteral("select %1 and click \"Select\"").arg(named.first());
    else if (named.isEmpty())
        how = QStringLiteral("click \"Use Current Job\"");
    else
        how = QStringLiteral("select the job and click \"Select\"") +
              (open ? QStringLiteral(" (\"Use Current Job\" for the open one)") : QString());
    return lead + QStringLiteral(". Its runouts were given rooms from %1: to link it again, click \"Import\" on the "
                                 "customer page, then %2.")
                      .arg(CfmSnapshot::ListText(from), how);
}

} // namespace

// Returns true only when the window opens. Every refusal puts the runout's snapshot button back
// up, and a logged failure gives false.
bool CfmSnapshot::ButtonClicked(bool down)
{
    return Trap(m_config.formName, QStringLiteral("vbtrun_Click(0)"), false, [&] {
        const QString key = m_runout.txtID();
        if (NodeEditor::IsNoNode(key) || GetLinkedSystemName(key) == QLatin1String("Select System")) {
            // Without a linked job, or with one that has no systems, the system page
            // has no system to offer: say where the way to one starts.
            const TreeState& t = treeState();
            // For a no-node key no message is shown; only the button is reset.
            if (!NodeEditor::IsNoNode(key)) {
                if (t.CalorinTempJob.isEmpty() && t.CalorinJob.isEmpty())
                    Message(NotLinkedText());
                else if (linkedJobHasNoSystems(m_config.formName))
                    Message(NoLoadSystemsText());
                else
                    Message(NotSelectedText());
            }
            m_runout.setSnapshotButtonDown(false);
            return false;
        }
        if (!down) {
            m_runout.setSnapshotButtonDown(false);
            return false;
        }
        // The key and tree serial are recorded before filling, so that ownsRunout can later tell
        // whether the same node still stands in the tree.
        m_key = key;
        DesignTree* tree = app().tree;
        m_hadTree = tree != nullptr;
        const TreeNode* node = tree ? tree->find(key) : nullptr;
        m_serial = node ? node->serial() : 0;
        fill();
        afterFill();
        // Which rows were ticked at opening. AfterEdit uses this to note when one of them is
        // unticked.
        m_heldAtOpening.assign(m_grid.rowCount(), false);
        for (int r = 1; r < m_grid.rowCount(); ++r)
            m_heldAtOpening[r] = ticked(r);
        m_heldUnticked = false;
        // The stored link and the boxes as they stood at opening are what keepOpeningWithoutTick
        // restores while no room is ticked.
        m_openingLink = storedLink();
        m_openingBoxes[0] = fpText1;
        m_openingBoxes[1] = fpText2;
        m_openingBoxes[2] = fpText3;
        m_openingBoxes[3] = fpText4;
        recolour();
        changed();
        return true;
    });
}

QString CfmSnapshot::runoutTag() const
{
    return m_config.kind == SnapshotKind::Supply ? QStringLiteral("runout") : QStringLiteral("ReturnRout");
}

// True only when the node under the recorded key still exists, carries the serial seen at opening
// (never 0) and has this snapshot's runout tag. A node deleted and remade under the same key fails
// on the serial. With no tree now, it holds only if there was none at opening.
bool CfmSnapshot::ownsRunout() const
{
    if (m_key.isEmpty())
        return false;
    const DesignTree* tree = app().tree;
    if (!tree)
        return !m_hadTree;
    const TreeNode* node = tree->find(m_key);
    return node && m_serial != 0 && node->serial() == m_serial && node->tag() == runoutTag();
}

// True when the runout is not owned. Otherwise true only when node is the runout itself or one of
// its ancestors.
bool CfmSnapshot::runoutWithin(const TreeNode* node) const
{
    if (!ownsRunout())
        return true;
    for (const TreeNode* n = app().tree ? app().tree->find(m_key) : nullptr; n; n = n->parent())
        if (n == node)
            return true;
    return false;
}

// When the runout is no longer owned, RunoutGoneText is left in m_reason.
bool CfmSnapshot::checkOwnsRunout()
{
    if (ownsRunout())
        return true;
    m_reason = RunoutGoneText();
    return false;
}

void CfmSnapshot::Closed()
{
    m_runout.setSnapshotButtonDown(false);
}

// Each fill starts from the heading row alone and clears the reasons, notices and four boxes, so a
// refill never keeps rows of an earlier system.
void CfmSnapshot::fill()
{
    m_grid.setRowCount(1);
    m_reason.clear();
    m_notice.clear();
    m_sumsNotice.clear();
    m_loadJob.clear();
    fpText1.clear();
    fpText2.clear();
    fpText3.clear();
    fpText4.clear();
    const QString linked = GetLinkedSystemName(m_key);
    m_loadSystem = linked;
    const QString job = LinkedLoadJob();
    // With no linked job, the reason lists the recorded load jobs to link again, and no database
    // is opened.
    if (job.isEmpty()) {
        m_reason = NotLinkedLoadText(RecordedLoadJobs());
        return;
    }
    // The file at the path as it is now: the load program may have saved a new file
    // over the one the import read, or the file may have moved. A failure is told
    // once, in the import's words.
    if (!OpenLoadProgramDb()) {
        m_reason = NotOpenedText();
        return;
    }
    m_loadJob = job;
    // A job resumed after a crash is linked by its own number, which the load
    // program may not hold at all: that, not its rooms, is then the cause.
    bool held = true;
    try {
        for (const ListedRow& r : listedRooms(job, linked)) {
            QStringList cells = {r.name, QString(), r.required, QString(), QString(), QString(), r.node};
            fillRow(cells);
            m_grid.addRow(cells);
        }
        // held stays true when any room was listed. Otherwise it depends on whether the load
        // database knows the job at all.
        held = m_grid.rowCount() > 1 || LoadProgramHoldsJob(job);
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(m_config.formName, QStringLiteral("GetSnapShotInfo(") + m_key + QLatin1Char(')'));
        // Rows already added are dropped, so the grid never shows a partial list.
        m_grid.setRowCount(1);
        m_reason = QStringLiteral("The load calculation's database could not be read: no room can be taken.");
        return;
    }
    // The order picks the cause: an unknown job first, then an empty list. With a linked system
    // "Upstairs" that has no rooms, the reason is 'lists no room of the system "Upstairs"'.
    if (!held)
        m_reason = NoLoadJobText(job, RecordedLoadJobs());
    else if (m_grid.rowCount() == 1)
        m_reason = linked.isEmpty() || linked == QLatin1String("Select System")
            ? QStringLiteral("The system is not linked to a system of the load calculation.")
            : QStringLiteral("The load calculation lists no room of the system \"%1\".").arg(linked);
    // With no room listed the rooms the runout was given are still named.
    restoreTicks();
}

// No item gives the empty text and one item gives itself. {"a","b","c"} gives "a, b and c".
QString CfmSnapshot::ListText(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// Returns the first system, in rowid order, that lists a room of this grid name and is not the
// snapshot's own. A positive node narrows the search to that node. No match, or a logged read
// failure, gives the empty text.
QString CfmSnapshot::otherListingSystem(const QString& name, int node) const
{
    try {
        QString sql = QStringLiteral("SELECT Node, Name FROM nodes WHERE Job=? AND Tag='room'");
        QVariantList binds = {m_loadJob};
        if (node > 0) {
            sql += QStringLiteral(" AND Node=?");
            binds << node;
        }
        for (const Row& r : app().CalorinDB.rows(sql + QStringLiteral(" ORDER BY rowid"), binds)) {
            // Names are compared as the grid shows them, not as they are stored.
            if (GridCellText(r.value(1).toString()) != name)
                continue;
            const QString system = GetLoadSystemName(r.value(0).toString(), m_loadJob);
            if (!system.isEmpty() && system != m_loadSystem)
                return system;
        }
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(m_config.formName, QStringLiteral("GetSnapShotInfo(") + m_key + QLatin1Char(')'));
    }
    return {};
}

// True only when no row is ticked and no room ticked at opening has been unticked since. Unticking
// such a room thus ends the restoring of the opening state.
bool CfmSnapshot::keepsRoomWithoutTick() const
{
    if (m_heldUnticked)
        return false;
    for (int r = 1; r < m_grid.rowCount(); ++r)
        if (ticked(r))
            return false;
    return true;
}

// Three values from the first working row of the key's node, or an empty list when there is no
// such row.
QVariantList CfmSnapshot::storedLink() const
{
    const Row r = app().JobDB.first(QStringLiteral("SELECT AlNode, Runoutcfm, includedCfm FROM nodes WHERE "
                                                   "Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
                                    {KeyNumber(m_key)});
    return r.isEmpty() ? QVariantList() : QVariantList{r.value(0), r.value(1), r.value(2)};
}

// While no room is ticked, the runout's row and the boxes go back to how they stood at opening.
// Without a three-value opening link nothing is restored.
void CfmSnapshot::keepOpeningWithoutTick()
{
    if (!keepsRoomWithoutTick() || m_openingLink.size() != 3 || !ownsRunout())
        return;
    const QVariantList now = storedLink();
    bool same = now.size() == 3;
    // Null and the empty text are not the same store: compare them as stored.
    for (int i = 0; same && i < 3; ++i)
        same = now[i].isNull() == m_openingLink[i].isNull() && now[i].toString() == m_openingLink[i].toString();
    // The row is written only when one of the three values differs from its opening value.
    if (!same)
        writeRunoutRow(QStringLiteral("AlNode=?, Runoutcfm=?, includedCfm=?"), m_openingLink);
    fpText1 = m_openingBoxes[0];
    fpText2 = m_openingBoxes[1];
    fpText3 = m_openingBoxes[2];
    fpText4 = m_openingBoxes[3];
    openingPutBack();
}

// The room as load job, node number read from the Node column, and grid room name.
LoadRoom CfmSnapshot::listedRoom(int row) const
{
    return {m_loadJob, int(LeadingNumber(m_grid.text(row, NodeCol))), m_grid.text(row, Room)};
}

QString CfmSnapshot::runoutName() const
{
    const Row r = app().JobDB.first(
        QStringLiteral("SELECT Name, ductposition FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(m_key)});
    const QString name = r.isEmpty() ? QString() : r.value(0).toString();
    const QString position = r.isEmpty() ? QString() : r.value(1).toString().trimmed();
    // With a non-blank duct position the name is combined by RunoutPositionName. No row gives the
    // empty text.
    return position.isEmpty() ? name : RunoutPositionName(name, position);
}

QStringList RecordedLoadJobs()
{
    QStringList jobs;
    const auto rows = app().JobDB.rows(QStringLiteral(
        "SELECT AlNode, includedCfm FROM nodes WHERE Job='working' AND Tag='runout' AND AlNode>0 ORDER BY rowid"));
    for (const Row& r : rows) {
        const double alnode = LeadingNumber(r.value(0));
        // An AlNode above 32767 is passed to GivenRoom as 0 instead of its number.
        const std::optional<LoadRoom> given = GivenRoom(r.value(1), alnode > 32767 ? 0 : int(alnode));
        if (given && !jobs.contains(given->job))
            jobs << given->job;
    }
    // The list holds distinct jobs, sorted, so it is the same whatever the row order.
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

QString NotLinkedLoadText(const QStringList& recorded)
{
    return linkAgainText(QStringLiteral("This job is not linked to a load calculation"), recorded);
}

QString NoLoadJobText(const QString& job, const QStringList& recorded)
{
    // %1 appears twice in the lead, and arg fills both with job.
    return linkAgainText(QStringLiteral("This job is linked to load job %1, but the load program holds no job %1").arg(job),
                         recorded);
}

void CfmSnapshot::BeforeEdit(int row, int column)
{
    m_beforeEdit = m_grid.text(row, column);
}

void CfmSnapshot::AfterEdit(int row, int column, const QString& text)
{
    // Only data rows and the seven columns are handled. Anything else is ignored without a
    // message.
    if (row < 1 || row >= m_grid.rowCount() || column < 0 || column > NodeCol)
        return;
    // For a runout no longer owned nothing is written; the typed text never reaches the grid.
    if (!checkOwnsRunout()) {
        changed();
        return;
    }
    QStringList before;
    for (int c = 0; c <= NodeCol; ++c)
        before << m_grid.text(row, c);
    // The row is copied with the edited cell's text from before the edit, so putBack restores the
    // whole row even when a handler changed other cells.
    before[column] = m_beforeEdit;
    auto putBack = [&] {
        for (int c = 0; c <= NodeCol; ++c)
            m_grid.setText(row, c, before[c]);
    };
    m_grid.setText(row, column, text);
    TrapVoid(m_config.formName, QStringLiteral("vsfCFM_AfterEdit()"), [&] {
        try {
            switch (column) {
            case Balance:
            case NodeCol:
                // Balance and Node are refused like the read-only columns only when
                // refusesComputedEdits is set. Otherwise afterRefusedEdit runs and the edit stays
                // in place.
                if (!m_config.refusesComputedEdits) {
                    afterRefusedEdit();
                    break;
                }
                [[fallthrough]];
            case Room:
            case Required:
            case Installed:
                Message(NotEditableText(), Icon::Exclamation);
                putBack();
                afterRefusedEdit();
                break;
            case Include:
                // A tick the subclass refuses is undone. Unticking a room that was ticked at
                // opening sets m_heldUnticked.
                if (!tickChanged(row))
                    putBack();
                else if (!ticked(row) && row < int(m_heldAtOpening.size()) && m_heldAtOpening[row])
                    m_heldUnticked = true;
                keepOpeningWithoutTick();
                break;
            case ThisRunout: {
                // The checks run in order: not a number, a leading minus, an infinite value such
                // as "1e999", then the subclass's airflowChanged. Each refusal restores the row.
                const std::optional<double> typed = ReadTypedNumber(text);
                if (!typed) {
                    Message(NotANumberText(), Icon::Exclamation);
                    putBack();
                    afterRefusedEdit();
                } else if (text.trimmed().startsWith(QLatin1Char('-'))) {
                    // The editor refuses it at Save Selections ("-0" too).
                    Message(BelowZeroText(), Icon::Exclamation);
                    putBack();
                    afterRefusedEdit();
                } else if (std::isinf(*typed)) {
                    // The rows read the cell as a stored value, which would make it 0.
                    Message(TooLargeText(), Icon::Exclamation);
                    putBack();
                    afterRefusedEdit();
                } else if (!airflowChanged(row)) {
                    putBack();
                    afterRefusedEdit();
                }
                keepOpeningWithoutTick();
                break;
            }
            }
        } catch (...) {
            // Any failure restores the row before passing on, so the grid shows the row as it was
            // before the edit.
            putBack();
            afterRefusedEdit();
            throw;
        }
    });
    recolour();
    changed();
}

void CfmSnapshot::CalculatorClosed(int row, double value)
{
    if (row < 1 || row >= m_grid.rowCount())
        return;
    if (!checkOwnsRunout()) {
        changed();
        return;
    }
    // A negative value from the calculator is refused before anything in the grid changes.
    if (value < 0) {
        Message(BelowZeroText(), Icon::Exclamation);
        changed();
        return;
    }
    // Records the old cell as a typed edit would, for the subclass's handling.
    BeforeEdit(row, ThisRunout);
    // 0 clears the cell. Any other value is rounded to 2 decimals by RoundTo.
    const QString text = value == 0 ? QString() : NumText(RoundTo(value, 2));
    QStringList before;
    for (int c = 0; c <= NodeCol; ++c)
        before << m_grid.text(row, c);
    m_grid.setText(row, ThisRunout, text);
    TrapVoid(m_config.formName, QStringLiteral("cdl_CloseUp()"), [&] {
        bool ok = false;
        try {
            ok = airflowChanged(row);
        } catch (...) {
            for (int c = 0; c <= NodeCol; ++c)
                m_grid.setText(row, c, before[c]);
            afterRefusedEdit();
            throw;
        }
        if (!ok) {
            for (int c = 0; c <= NodeCol; ++c)
                m_grid.setText(row, c, before[c]);
            afterRefusedEdit();
        }
        keepOpeningWithoutTick();
    });
    recolour();
    changed();
}

bool CfmSnapshot::SaveSelections()
{
    const bool done = Trap(m_config.formName, QStringLiteral("vbtrun_Click(1)"), false, [&] {
        // Writes only when the subclass allows saving, a runout was opened and it is still owned.
        // On success, Closed brings the button back up.
        if (!canSave() || m_key.isEmpty() || !checkOwnsRunout())
            return false;
        return save();
    });
    if (done)
        Closed();
    return done;
}

void CfmSnapshot::RunoutCfmTyped()
{
    // Follows a CFM typed in the runout editor only while that editor shows the runout this
    // snapshot opened for.
    if (m_key.isEmpty() || !canSave() || !ownsRunout() || m_runout.txtID() != m_key)
        return;
    TrapVoid(m_config.formName, QStringLiteral("RunoutCfmTyped()"), [&] {
        if (followRunoutCfm()) {
            recolour();
            changed();
        }
    });
}

// Keeps the opening copy of the first box in step with the editor, but only while the copy still
// equals what was shown.
void CfmSnapshot::followOpeningCfmBox(const QString& shown, const QString& now)
{
    if (m_openingBoxes[0] == shown)
        m_openingBoxes[0] = now;
}

void CfmSnapshot::SaveRunoutCFM(int cfm, int alnode, const QString& given)
{
    if (!ownsRunout())
        return;
    // An AlNode of 0 or less stores Runoutcfm 0 and no given room. An empty given text is stored
    // as null too.
    writeRunoutRow(QStringLiteral("AlNode=?, Runoutcfm=?, includedCfm=?"),
                   {alnode, alnode > 0 ? cfm : 0, alnode > 0 && !given.isEmpty() ? QVariant(given) : QVariant()});
}

// Updates only the first working row of the node, and only when it carries this snapshot's runout
// tag. The node number and tag are appended to fill the two trailing placeholders, so assignments
// must bind exactly the values passed.
void CfmSnapshot::writeRunoutRow(const QString& assignments, QVariantList values)
{
    // The row the window opened for; the first of that node, as every editor reads it.
    values << KeyNumber(m_key) << runoutTag();
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET %1 WHERE rowid=(SELECT rowid FROM nodes WHERE Job='working' AND "
                                    "Node=? ORDER BY rowid LIMIT 1) AND Tag=?")
                         .arg(assignments),
                     values);
}

std::optional<int> CfmSnapshot::ToStoredCfm(double value)
{
    // No runout takes less than nothing; the editors refuse it too.
    if (value < 0) {
        Message(BelowZeroText(), Icon::Exclamation);
        return std::nullopt;
    }
    // Rounds half to even before the range check: 32767.5 becomes 32768 and is refused, while
    // 32766.5 becomes 32766.
    const double r = RoundHalfEven(value);
    if (r > 32767) {
        Message(TooLargeText(), Icon::Exclamation);
        return std::nullopt;
    }
    return int(r);
}

// Accepts only a decimal with an optional sign, fraction and exponent, with surrounding spaces.
// "1,000" or "12 cfm" give nothing. The value itself comes from TypedNumber.
std::optional<double> ReadTypedNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return TypedNumber(text);
}

double GetRAInstalledCFM(int sysnode, qint64 exceptNode, QString* unreadable)
{
    double total = 0;
    const auto rows = app().JobDB.rows(QStringLiteral(
        "SELECT Node, Runoutcfm, CFM, Name FROM nodes WHERE Job='working' AND Tag='ReturnRout' ORDER BY rowid"));
    for (const Row& r : rows) {
        // Rows without a Runoutcfm are skipped, and so is the runout being edited.
        if (IsEmptyValue(r.value(1)) || r.value(0).toLongLong() == exceptNode)
            continue;
        if (GetSystemID(r.value(0).toString()) != sysnode)
            continue;
        // A CFM that PastDouble flags makes the total infinite for good, and only the first such
        // runout's name is reported.
        if (PastDouble(r.value(2))) {
            if (unreadable && unreadable->isEmpty())
                *unreadable = r.value(3).toString();
            total = std::numeric_limits<double>::infinity();
            continue;
        }
        total += LeadingNumber(r.value(2));
    }
    return total;
}

QString RelinkNotice()
{
    const QString job = LinkedLoadJob();
    // Empty when no load job is linked or the load database is closed.
    if (job.isEmpty() || !app().CalorinDB.isOpen())
        return {};
    QHash<QString, std::vector<ListedRow>> bySystem;
    int count = 0;
    const auto runouts = app().JobDB.rows(QStringLiteral(
        "SELECT Node, Tag, AlNode, includedCfm FROM nodes WHERE Job='working' AND ((Tag='runout' AND AlNode>0) OR "
        "(Tag='ReturnRout' AND includedCfm<>'')) ORDER BY rowid"));
    for (const Row& r : runouts) {
        // A runout whose system is linked to no load system has no snapshot to open.
        const QString system = GetLinkedSystemName(QStringLiteral("n") + r.value(0).toString());
        if (system.isEmpty() || system == QLatin1String("Select System"))
            continue;
        auto it = bySystem.find(system);
        // Each system's room list is read once and reused for every runout of that system.
        if (it == bySystem.end())
            it = bySystem.insert(system, listedRooms(job, system));
        const std::vector<ListedRow>& rooms = *it;
        bool off = false;
        // Supply runouts are checked by AlNode and their given room. Return runouts are checked by
        // the ticked room names in their stored grid.
        if (r.value(1).toString() == QLatin1String("runout")) {
            const int alnode = int(LeadingNumber(r.value(2)));
            const std::optional<LoadRoom> given = GivenRoom(r.value(3), alnode);
            off = std::none_of(rooms.begin(), rooms.end(), [&](const ListedRow& l) {
                return TakesRoom(alnode, given, LoadRoom{job, int(LeadingNumber(l.node)), l.name});
            });
        } else {
            // The return side takes its rooms back by name.
            TextGrid kept(7);
            TextToGrid(kept, r.value(3).toString());
            // A stored row ticked "-1" whose room name the load job no longer lists marks the
            // runout.
            for (int k = 1; k < kept.rowCount() && !off; ++k)
                off = kept.text(k, CfmSnapshot::Include) == QLatin1String("-1") &&
                      std::none_of(rooms.begin(), rooms.end(), [&](const ListedRow& l) {
                          return GridCellText(l.name) == kept.text(k, CfmSnapshot::Room);
                      });
        }
        if (off)
            ++count;
    }
    if (count == 0)
        return {};
    // One runout gets the singular text. Three give "3 runouts of this job were given rooms…".
    if (count == 1)
        return QStringLiteral("1 runout of this job was given a room that load job %1 does not list as it was given. "
                              "Its snapshot names the room: tick it there again if it is the same room.")
            .arg(job);
    return QStringLiteral("%1 runouts of this job were given rooms that load job %2 does not list as they were "
                          "given. Each one's snapshot names its room: tick it there again if it is the same room.")
        .arg(count)
        .arg(job);
}

} // namespace plenara
