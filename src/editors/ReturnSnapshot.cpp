#include "ReturnSnapshot.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "editors/NodeEditor.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace plenara {

ReturnSnapshot::ReturnSnapshot(SnapshotRunout& runout) : CfmSnapshot(SnapshotConfig::returnSide(), runout) {}

QString ReturnSnapshot::StoredName(const QString& name)
{
    return GridCellText(name);
}

void ReturnSnapshot::fillRow(QStringList& cells)
{
    cells[ThisRunout] = QStringLiteral("0");
    cells[Installed] = QStringLiteral("0");
}

QString ReturnSnapshot::NotListedText(const QString& runout, const QStringList& rooms)
{
    return QStringLiteral("%1 was given %2, which this load calculation does not list.").arg(runout, ListText(rooms));
}

QString ReturnSnapshot::OtherSystemText(const QString& runout, const QStringList& rooms, const QString& system,
                                        const QString& listing)
{
    // Rooms are taken back by name: another system's room of that name may be
    // another room.
    return QStringLiteral("%1 was given %2, which this system's load system %3 does not list; the load calculation "
                          "lists %4 under %5.")
        .arg(runout, ListText(rooms), system,
             rooms.size() == 1 ? QStringLiteral("a room of that name") : QStringLiteral("rooms of those names"),
             listing);
}

void ReturnSnapshot::restoreTicks()
{
    m_unlisted.clear();
    const QVariant stored = app().JobDB.scalar(
        QStringLiteral("SELECT includedCfm FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(m_key)});
    if (IsEmptyValue(stored))
        return;
    TextGrid kept(7, Headers);
    TextToGrid(kept, stored.toString());
    QStringList missing;
    for (int k = 1; k < kept.rowCount(); ++k) {
        if (kept.text(k, Include) != QLatin1String("-1"))
            continue;
        const QString name = StoredName(kept.text(k, Room));
        bool found = false;
        for (int row = 1; row < m_grid.rowCount(); ++row) {
            if (StoredName(m_grid.text(row, Room)) == name) {
                setCell(row, Include, QStringLiteral("-1"));
                setCell(row, ThisRunout, kept.text(k, ThisRunout));
                found = true;
            }
        }
        if (found)
            continue;
        m_unlisted << qMakePair(name, LeadingNumber(kept.text(k, ThisRunout)));
        if (!missing.contains(name))
            missing << name;
    }
    if (missing.isEmpty())
        return;
    // A room another load system of the load job lists (the runout was moved to
    // another system, or the load job has no such system now) is told as such.
    QStringList nowhere, systems;
    QHash<QString, QStringList> bySystem;
    for (const QString& name : missing) {
        const QString other = otherListingSystem(name, 0);
        if (other.isEmpty()) {
            nowhere << name;
            continue;
        }
        if (!systems.contains(other))
            systems << other;
        bySystem[other] << name;
    }
    const QString runout = runoutName();
    QStringList lines;
    if (!nowhere.isEmpty())
        lines << NotListedText(runout, nowhere);
    for (const QString& system : systems)
        lines << OtherSystemText(runout, bySystem.value(system), m_loadSystem, system);
    m_notice = lines.join(QLatin1Char(' '));
}

QVariant ReturnSnapshot::readRunoutCfm()
{
    m_cfm.reset();
    const Row r = app().JobDB.first(
        QStringLiteral("SELECT CFM, Runoutcfm FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(m_key)});
    if (r.isEmpty())
        return {};
    // Counted by its CFM where the system's total counts it; a CFM too large to
    // hold is told by the total.
    if (!IsEmptyValue(r.value(1)) && !PastDouble(r.value(0)))
        m_cfm = LeadingNumber(r.value(0));
    return r.value(1);
}

bool ReturnSnapshot::followRunoutCfm()
{
    const std::optional<double> was = m_cfm;
    readRunoutCfm();
    // Once a tick or an airflow here gave the runout its rooms' sum, that sum is
    // what Save Selections gives it.
    if (m_cfm == was)
        return false;
    if (!asOpened()) {
        if (was && m_cfm)
            followOpeningCfmBox(ComputedText(*was), ComputedText(*m_cfm));
        return false;
    }
    const QString shown = fpText1;
    UpdateGrid(false);
    followOpeningCfmBox(shown, fpText1);
    return true;
}

void ReturnSnapshot::afterFill()
{
    m_wrote = false;
    m_openingRunoutcfm = readRunoutCfm();
    m_openingShares.assign(m_grid.rowCount(), -1);
    for (int row = 1; row < m_grid.rowCount(); ++row)
        if (ticked(row))
            m_openingShares[row] = LeadingNumber(m_grid.text(row, ThisRunout));
    fpText1 = m_runout.cfmText();
    // The opening shows what the ticks give and writes nothing.
    UpdateGrid(false);
}

bool ReturnSnapshot::asOpened() const
{
    if (int(m_openingShares.size()) != m_grid.rowCount())
        return false;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        const double share = ticked(row) ? LeadingNumber(m_grid.text(row, ThisRunout)) : -1;
        if (share != m_openingShares[row])
            return false;
    }
    return true;
}

namespace {

// The decimals a person reads in the number, 2 to 4.
int decimalsOf(double x)
{
    const QString t = ComputedText(x);
    const int point = t.indexOf(QLatin1Char('.'));
    if (t.contains(QLatin1Char('e')) || point < 0)
        return 2;
    return qBound(2, int(t.size() - point - 1), 4);
}

// The shares scaled to what the runout carries, rounded to the decimals shown so that
// they add up to it exactly: the hundredths left over by rounding down go to the
// largest remainders, the first row first on a tie.
std::vector<double> scaledShares(const std::vector<double>& shares, double sum, double carries, int decimals)
{
    const double unit = std::pow(10.0, decimals);
    const double units = RoundHalfEven(carries * unit);
    std::vector<double> whole(shares.size()), rest(shares.size());
    double taken = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        const double exact = shares[i] / sum * units;
        whole[i] = std::floor(exact + 1e-7);
        rest[i] = exact - whole[i];
        taken += whole[i];
    }
    std::vector<size_t> order(shares.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] > rest[b]; });
    for (size_t k = 0; k < order.size() && taken < units; ++k, ++taken)
        whole[order[k]] += 1;
    std::vector<double> out(shares.size());
    for (size_t i = 0; i < shares.size(); ++i)
        out[i] = RoundHalfEven(whole[i] / unit, decimals);
    return out;
}

} // namespace

QString ReturnSnapshot::CarriesText(const QString& runout, double carries, double given,
                                    const QList<QPair<QString, double>>& parts)
{
    const QString givenText = ComputedText(given);
    if (carries == 0)
        return QStringLiteral("%1 carries 0 CFM: none of the %2 given to its rooms.").arg(runout, givenText);
    const double difference = RoundHalfEven(carries - given, std::max(decimalsOf(carries), decimalsOf(given)));
    QString line = QStringLiteral("%1 carries %2 CFM, %3 %4 than the %5 given to its rooms")
                       .arg(runout, ComputedText(carries), ComputedText(std::abs(difference)),
                            difference < 0 ? QStringLiteral("less") : QStringLiteral("more"), givenText);
    if (parts.size() > 1) {
        QStringList items;
        for (const auto& [room, part] : parts)
            items << (items.isEmpty() ? QStringLiteral("%1 gets %2") : QStringLiteral("%1 %2"))
                         .arg(room, ComputedText(part));
        line += QStringLiteral("; in proportion, ") + ListText(items);
    }
    return line + QLatin1Char('.');
}

bool ReturnSnapshot::UpdateGrid(bool write)
{
    double required = 0, installed = 0;
    QStringList rooms;
    std::vector<int> given;      // the ticked rows
    std::vector<double> shares;  // and what each was given
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        // With their decimals: only Runoutcfm is kept whole.
        required += LeadingNumber(m_grid.text(r, Required));
        installed += LeadingNumber(m_grid.text(r, ThisRunout));
        if (ticked(r)) {
            rooms << m_grid.text(r, Room);
            given.push_back(r);
            shares.push_back(LeadingNumber(m_grid.text(r, ThisRunout)));
        }
    }
    // The runout carries its CFM as typed on its page while the window holds the
    // rooms it opened with; a tick or an airflow here gives it the rooms' sum. Rooms
    // it was given that are not listed now keep their shares of it.
    const bool opened = m_cfm && asOpened();
    const double carries = opened ? *m_cfm : installed;
    QStringList names;
    for (int r : given)
        names << m_grid.text(r, Room);
    if (opened) {
        for (const auto& [name, share] : m_unlisted) {
            names << name;
            shares.push_back(share);
        }
    }
    double sum = 0;
    for (double s : shares)
        sum += s;
    const int decimals = std::max(decimalsOf(carries), decimalsOf(sum));
    const bool differs = !shares.empty() && RoundHalfEven(carries - sum, decimals) != 0;
    // Each room's part of what the runout carries, in its share's proportion; shares
    // of 0 cannot be scaled and stay as given.
    std::vector<double> parts = shares;
    if (differs && sum > 0)
        parts = scaledShares(shares, sum, carries, decimals);
    QList<QPair<QString, double>> named;
    for (int i = 0; i < names.size(); ++i)
        named << qMakePair(names[i], parts[i]);
    size_t next = 0;
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        double take = LeadingNumber(m_grid.text(r, ThisRunout));
        if (next < given.size() && given[next] == r)
            take = parts[next++];
        const double left = RoundHalfEven(LeadingNumber(m_grid.text(r, Required)) - take, 2);
        setCell(r, Installed, ComputedText(left == 0 ? 0 : left));
    }
    recolour();
    const double whole = RoundHalfEven(installed);
    if (whole > 32767 || whole < -32768) {
        Message(TooLargeText(), Icon::Exclamation);
        return false;
    }
    fpText2 = rooms.join(QStringLiteral(", "));
    fpText4 = ComputedText(required);
    // With no room listed the runout keeps what it has, and the box says so.
    if (!canSave())
        return true;
    fpText1 = ComputedText(carries);
    if (NodeEditor::IsNoNode(m_key) || !ownsRunout())
        return true;
    if (write) {
        // Back to the rooms and shares of the opening: the runout's record as it was.
        if (opened) {
            writeRunoutRow(QStringLiteral("Runoutcfm=?"), {m_openingRunoutcfm});
            m_wrote = false;
        } else {
            writeRunoutRow(QStringLiteral("Runoutcfm=?"), {int(whole)});
            m_wrote = true;
        }
    }
    // Each runout by the airflow it carries; this one, once the window wrote its
    // rooms, by what they give it (its CFM at Save Selections).
    QString who;
    const double system = m_wrote ? GetRAInstalledCFM(GetSystemID(m_key), KeyNumber(m_key), &who) + carries
                                  : GetRAInstalledCFM(GetSystemID(m_key), -1, &who);
    fpText3 = ComputedText(system);
    QStringList lines;
    if (!who.isEmpty())
        lines << UnreadableRunoutCfmText(who, QStringLiteral("the Total System Installed CFM"));
    if (differs)
        lines << CarriesText(runoutName(), carries, sum, sum > 0 ? named : QList<QPair<QString, double>>());
    m_sumsNotice = lines.join(QLatin1Char('\n'));
    return true;
}

bool ReturnSnapshot::tickChanged(int row)
{
    setCell(row, ThisRunout, ticked(row) ? m_grid.text(row, Required) : QStringLiteral("0"));
    return UpdateGrid(true);
}

bool ReturnSnapshot::airflowChanged(int row)
{
    // Only ticked rooms are kept in includedCfm; an airflow on an unticked row would
    // count now and be gone at the next opening.
    if (!ticked(row))
        setCell(row, ThisRunout, QStringLiteral("0"));
    return UpdateGrid(true);
}

bool ReturnSnapshot::save()
{
    if (!ToStoredCfm(LeadingNumber(fpText1)))
        return false;
    const bool shown = m_runout.txtID() == m_key;
    // With no room ticked the rooms, the airflow and includedCfm stay as they are.
    if (!keepsRoomWithoutTick()) {
        // A value the editor refused would leave the selection and the editor's row
        // disagreeing: the window stays open.
        if (shown && (!m_runout.setCfm(fpText1) || !m_runout.setRoom(fpText2)))
            return false;
        TextGrid kept(7, Headers);
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << StoredName(m_grid.text(r, c));
            kept.addRow(cells);
        }
        // Nothing ticked is the empty text, not Null.
        QString selection = CheckedRowsToText(kept, false);
        if (selection.isNull())
            selection = QStringLiteral("");
        writeRunoutRow(QStringLiteral("includedCfm=?"), {selection});
    }
    if (shown) {
        m_runout.PopDuctInfo();
        m_runout.PopNames();
        m_runout.SaveNode();
    }
    return true;
}

} // namespace plenara
