#include "SystemEditor.h"
#include "CfmSnapshot.h"
#include "core/AppState.h"
#include "core/Errors.h"
#include "tree/TreeState.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/OpenDb.h"
#include "core/Trap.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"
#include "sizing/SizingChain.h"
#include "sizing/SystemPressures.h"

#include <cmath>

namespace plenara {

std::function<bool()>& JobCheckGenerateHook()
{
    static std::function<bool()> hook;
    return hook;
}

const QString SystemEditor::SelectSystem = QStringLiteral("Select System");

const std::array<const char*, 12> SystemEditor::LossCaptions = {
    "Direct expansion refrigerant coil", "Electric resistance heating coil", "Hot water coil",
    "Heat exchanger",                    "Low efficiency filter",            "High or mid-efficiency filter",
    "Electronic filter",                 "Humidifier",                       "Supply outlet",
    "Return grille",                     "Balancing damper",                 "UV lights or other device"};

namespace {
QString spColumn(int k)
{
    return QStringLiteral("sp%1").arg(k);
}

// The column of calculator box k: ESP, the blower's CFM or a loss.
QString boxColumn(int k)
{
    return k == 3 ? QStringLiteral("ESP") : k == 4 ? QStringLiteral("CFM") : spColumn(k);
}

// A total that a double cannot hold is never shown as 0 or "inf": the entry that
// makes it so is refused.
void refuseUnheld(bool held, const char* total)
{
    if (held)
        return;
    NodeEditor::InputRefused r;
    r.why = QStringLiteral("%1 would be too large to be held").arg(QString::fromLatin1(total));
    throw r;
}
} // namespace

SystemEditor::SystemEditor() : NodeEditor(QStringLiteral("frmSystem"), QStringLiteral("System"))
{
    for (QString& f : fpDS3)
        keep(f);
    for (QString& f : fptduct)
        keep(f);
    keep(loadSystem);
    keep(m_sumsNotice);
    keep(m_linkNotice);
    keep(m_frictionNotice);
    keep(m_pathUnknown);
}

void SystemEditor::showFrictionRate(const QString& asp, int tel)
{
    SystemPressures& a = systemPressures();
    // Decided as the sizing and the paper decide it, from the ASP as its box shows it.
    const FrictionRate rate = FrictionRateOf(asp, tel);
    m_frictionNotice = NoFrictionRateLineOf(rate.none);
    if (!rate.none) {
        a.SystemFR = LeadingNumber(asp) * 100 / tel;
        fptduct[3] = rate.text;
    } else {
        // No path yet, or losses that leave the ducts no pressure: none, rather than
        // the previous system's or one at or below 0 that no duct is sized with.
        fptduct[3].clear();
    }
}

void SystemEditor::clearFrictionRate()
{
    fptduct[3].clear();
    m_frictionNotice.clear();
}

QString SystemEditor::unreadableLine(const QString& column, const QString& box) const
{
    const QString start = QStringLiteral("The stored %1 is too large a number to hold, so its box is empty").arg(box);
    if (column == QLatin1String("ESP") || column == QLatin1String("CPL"))
        return start + QStringLiteral(": ASP and FR are not computed and its ducts are not sized. ") +
               (column == QLatin1String("ESP") ? QStringLiteral("Type a new ESP.")
                                               : QStringLiteral("Type a value into a loss box to add CPL up again."));
    if (column == QLatin1String("CFM"))
        return start + QStringLiteral(": a Primary Trunk of this system is not sized. Type a new CFM.");
    return start + QStringLiteral(": CPL, ASP and FR are not computed. Type a new %1.").arg(box);
}

bool SystemEditor::pending(int k) const
{
    return unreadable(boxColumn(k)) && fpDS3[size_t(k)].isEmpty();
}

void SystemEditor::fillFromRow(const Row& row, bool saved)
{
    SystemPressures& a = systemPressures();
    const QVariant esp = row.value(QStringLiteral("ESP"));
    const QVariant storedCpl = row.value(QStringLiteral("CPL"));
    a.SystemESP = LeadingNumber(esp);
    a.SystemCPL = LeadingNumber(storedCpl);
    // The ASP as its box shows it: the friction rate is taken from that.
    const QString asp = AspText(esp, storedCpl);
    a.SystemASP = LeadingNumber(asp);
    // ESP or CPL past what a double holds gives no ASP and no FR, never those of 0.
    const bool held = !PastDouble(esp) && !PastDouble(storedCpl) && !asp.isEmpty();
    // A path past 32767 ft has no TEL and no friction rate; the stored values show
    // all the same.
    int tel = 0;
    UnreadableValue path;
    if (loadPathSums([&] {
            tel = CalcLongestTEL(txtID());
            path = UnreadablePathLength(txtID());
        })) {
        fptduct[1] = ComputedText(tel);
        if (held)
            showFrictionRate(asp, tel);
        else
            clearFrictionRate();
    } else {
        fptduct[1].clear();
        clearFrictionRate();
    }
    readSums(path);
    if (m_pathUnknown) {
        fptduct[1].clear();
        clearFrictionRate();
    }
    fptduct[2] = held ? asp : QString();
    fptduct[0] = PressureText(StoredNumber(row, QStringLiteral("CPL"), QStringLiteral("CPL")));
    fpDS3[3] = StoredNumber(row, QStringLiteral("ESP"), QStringLiteral("ESP"));
    fpDS3[4] = StoredNumber(row, QStringLiteral("CFM"), QStringLiteral("CFM"));
    // The installed CFM of this system, not of the one shown before.
    fptduct[7] = fpDS3[4];
    for (int k = 5; k <= 16; ++k)
        fpDS3[size_t(k)] =
            StoredNumber(row, spColumn(k), QString::fromLatin1(LossCaptions[size_t(k - 5)]) + QStringLiteral(" loss"));
    if (!held) {
        keepStoredWhileEmpty(QStringLiteral("ASP"));
        keepStoredWhileEmpty(QStringLiteral("FR"));
    }
    readLoadSystems(row, saved);
}

void SystemEditor::readSums(const UnreadableValue& path)
{
    QStringList lines;
    m_pathUnknown = !path.isEmpty();
    if (m_pathUnknown)
        lines << UnreadableLengthText(path.duct, path.box);
    // Every supply runout below the system, those under its zones included.
    QString supplyRunout, returnRunout;
    const double supply = SumSystemSupplyCFM(txtID(), &supplyRunout);
    double ret = 0;
    const double returned = SumReturnTrunkCFM(txtID(), ret, &returnRunout);
    fptduct[4] = supplyRunout.isEmpty() ? ComputedText(supply) : QString();
    fptduct[6] = returnRunout.isEmpty() ? ComputedText(returned) : QString();
    if (!supplyRunout.isEmpty())
        lines << UnreadableRunoutCfmText(supplyRunout, QStringLiteral("the Supply Side airflow"));
    if (!returnRunout.isEmpty())
        lines << UnreadableRunoutCfmText(returnRunout, QStringLiteral("the Return Side airflow"));
    m_sumsNotice = lines.join(QLatin1Char('\n'));
}

namespace {
// A load system's name, not the list's text before one is chosen.
bool isLoadSystemName(const QString& text)
{
    return !text.trimmed().isEmpty() && text != SystemEditor::SelectSystem;
}
} // namespace

void SystemEditor::readLoadSystems(const Row& row, bool saved)
{
    // What the row keeps; a system never saved has not chosen one yet.
    const QString stored = Text(row, QStringLiteral("QueltoSystemName"));
    loadSystem = saved || !stored.isEmpty() ? stored : SelectSystem;
    fptduct[5] = Text(row, QStringLiteral("designcfm"));
    loadSystems.clear();
    m_listJob.clear();
    m_linkNotice.clear();
    // The rows the snapshots read, never those of a load job the job is not linked
    // to: without them the list offers only what the row keeps, and the line says
    // why in the snapshots' words.
    const QString job = LinkedLoadJob();
    if (job.isEmpty()) {
        const QStringList recorded = RecordedLoadJobs();
        if (!recorded.isEmpty() || isLoadSystemName(loadSystem))
            m_linkNotice = NotLinkedLoadText(recorded);
    } else if (!OpenDB(app().CalorinDB, app().CalorinPath, DbAccess::External)) {
        // A missing file is told to nobody else here (LoadingNode is set).
        m_linkNotice = CfmSnapshot::NotOpenedText();
    } else {
        const std::vector<Row> rows = app().CalorinDB.rows(
            QStringLiteral("SELECT Tag, Name, designcfm FROM nodes WHERE Job=? ORDER BY rowid"), {job});
        if (rows.empty() && !LoadProgramHoldsJob(job)) {
            m_linkNotice = NoLoadJobText(job, RecordedLoadJobs());
        } else {
            m_listJob = job;
            // A system never saved takes the job's first system, or none.
            bool first = !saved;
            if (first)
                loadSystem.clear();
            for (const Row& r : rows) {
                if (Text(r, QStringLiteral("Tag")) != QLatin1String("system"))
                    continue;
                loadSystems << Text(r, QStringLiteral("Name"));
                if (first) {
                    loadSystem = loadSystems.last();
                    fptduct[5] = Text(r, QStringLiteral("designcfm"));
                    first = false;
                }
            }
            return;
        }
    }
    if (isLoadSystemName(loadSystem))
        loadSystems << loadSystem;
}

void SystemEditor::emptyUnloaded()
{
    loadSystems.clear();
    m_listJob.clear();
}

void SystemEditor::fpDS3_Change(int index, const QString& text)
{
    handle(QStringLiteral("fpDS3_Change()"), [&] {
        if (index == 4) { // the blower's airflow; ESP and the losses keep their sign
            RefuseNegative(text);
            RefuseAbove16Bit(text);
        }
        RefuseTooLarge(text);
        if (index >= 3 && index <= 16)
            fpDS3[size_t(index)] = Taken(text);
        // A loss or an ESP whose stored value cannot be read and that has no new
        // value leaves the totals it enters uncomputed; their rows keep what they hold.
        bool lossesRead = true;
        for (int k = 5; k <= 16; ++k)
            lossesRead = lossesRead && !pending(k);
        const bool espRead = !pending(3);
        // Rounded to the decimals typed, so 0.1 + 0.2 shows 0.3.
        QString cpl;
        if (lossesRead) {
            QStringList losses;
            for (int k = 5; k <= 16; ++k)
                losses << fpDS3[size_t(k)];
            cpl = CplText(fpDS3[3], losses);
            refuseUnheld(!cpl.isEmpty(), "CPL");
        }
        fptduct[0] = cpl;
        fptduct[7] = fpDS3[4];
        AppState& a = app();
        int tel = 0;
        try {
            tel = CalcLongestTEL(txtID());
        } catch (const PlenaraError& e) {
            // A path past 32767 ft refuses every entry here: the line says so, with no
            // message box to come up at a key and take the keys that follow.
            if (app().DebugMode || e.number() != err::Overflow)
                throw;
            InputRefused r;
            r.why = SumTooLargeWhy();
            throw r;
        }
        pathSumsAddUp();
        fptduct[1] = m_pathUnknown ? QString() : ComputedText(tel);
        if (lossesRead && espRead) {
            const QString asp = AspText(fpDS3[3], cpl);
            refuseUnheld(!asp.isEmpty(), "ASP");
            if (tel > 0)
                refuseUnheld(std::isfinite(LeadingNumber(asp) * 100 / tel), "FR");
            systemPressures().SystemASP = LeadingNumber(asp);
            fptduct[2] = asp;
            if (m_pathUnknown)
                clearFrictionRate();
            else
                showFrictionRate(asp, tel);
        } else {
            fptduct[2].clear();
            clearFrictionRate();
            if (!lossesRead)
                keepStoredWhileEmpty(QStringLiteral("CPL"));
            keepStoredWhileEmpty(QStringLiteral("ASP"));
            keepStoredWhileEmpty(QStringLiteral("FR"));
        }
        changed();
        if (!a.LoadingNode)
            SaveNode();
    });
}

void SystemEditor::cmbduct_Click(const QString& name)
{
    // The stored load system is no part of the tree the saved job is compared by:
    // it counts as an entry.
    takeText(QStringLiteral("cmbduct_Click()"), [&] {
        // Only what the list offers: a system of the load job it was read from, while
        // the job is still linked to it, or the system the row keeps.
        InputRefused refused;
        if (!loadSystems.contains(name)) {
            refused.why = QStringLiteral("\"%1\" is not in the list of load systems").arg(name);
            throw refused;
        }
        if (!m_listJob.isEmpty()) {
            if (LinkedLoadJob() != m_listJob) {
                refused.why = QStringLiteral("the job's link to a load job changed after the list was read; click "
                                             "the system in the tree to list the systems of the job linked now");
                throw refused;
            }
            if (!app().CalorinDB.isOpen()) {
                refused.why = QStringLiteral("the load calculation's database is not open; click the system in the "
                                             "tree to read it again");
                throw refused;
            }
            const Row r = app().CalorinDB.first(QStringLiteral("SELECT designcfm FROM nodes WHERE Job=? AND "
                                                               "Tag='system' AND Name=? ORDER BY rowid LIMIT 1"),
                                                {m_listJob, name});
            if (r.isEmpty()) {
                refused.why = QStringLiteral("load job %1 no longer holds the system \"%2\"").arg(m_listJob, name);
                throw refused;
            }
            fptduct[5] = Text(r.value(0));
        }
        loadSystem = name;
    }, true);
}

void SystemEditor::setLoadSystemText(const QString& text)
{
    takeText(QStringLiteral("cmbduct_Change()"), [&] { loadSystem = text; }, true);
}

QList<QPair<QString, QVariant>> SystemEditor::columnsToWrite() const
{
    QList<QPair<QString, QVariant>> cols = {
        {QStringLiteral("QueltoSystemName"), loadSystem}, {QStringLiteral("QueltoSystemNode"), fptduct[4]},
        {QStringLiteral("designcfm"), fptduct[5]},        {QStringLiteral("TEL"), fptduct[1]},
        {QStringLiteral("ASP"), fptduct[2]},              {QStringLiteral("CPL"), fptduct[0]},
        {QStringLiteral("FR"), fptduct[3]},               {QStringLiteral("ESP"), fpDS3[3]},
    };
    for (int k = 5; k <= 16; ++k)
        cols.append({spColumn(k), fpDS3[size_t(k)]});
    cols.append({QStringLiteral("CFM"), fpDS3[4]});
    cols.append({QStringLiteral("RoomCFM"), fpDS3[5]});
    cols.append({QStringLiteral("roomcfmra"), fpDS3[6]});
    return cols;
}

bool SystemEditor::saveBlocked() const
{
    // The system's row is written also while a node loads; a removal skips it.
    return treeState().RemovingItem;
}

void SystemEditor::afterSave()
{
    TrapVoid(formName(), QStringLiteral("SaveNode()"), [] {
        if (JobCheckGenerateHook())
            JobCheckGenerateHook()();
    });
}

} // namespace plenara
