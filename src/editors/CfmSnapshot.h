#pragma once
// The airflow snapshots without their window: the rooms of the load calculation's
// system that a runout's system is linked to, with their required airflow, and what
// this runout takes from each. The supply snapshot (frmSnapshot) links a supply
// runout to one room; the return snapshot (frmSnapshotRa) lets a return runout take
// any number of rooms whole and keeps its ticks in includedCfm.
//
// Both work on the same grid (row 0 the header, one room per row, seven columns:
// Room, Include, Required CFM, CFM this Runout, Installed CFM, Balance CFM, Node)
// and share the opening, the fill, the edit rules and the closing; the two
// subclasses give what differs.
//
// The runout is the one the editor showed when the window opened: its key and its
// tree node are kept and every write goes to that row, whatever the editor shows
// later. Once that node has left the tree (removed, moved, or the tree rebuilt) the
// snapshot writes nothing more, even where another node has taken the key; the
// window closes before that can happen. When no room is listed (no link, a
// load-program database that does not open or read, no rooms of the system) the
// opening writes nothing, Save Selections is refused and reason() says why.
//
// Every opening reads the load program's file at its path as it is then, and writes
// nothing: the stored link changes only by a tick, an airflow or Save Selections. A
// room the runout was given that the load calculation no longer lists as it was
// given is left unticked and named by notice(), which refuses nothing.
#include "core/GridText.h"
#include "sizing/AirflowSums.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plenara {

class TreeNode;

// What a snapshot needs of the runout editor that opened it.
class SnapshotRunout {
public:
    virtual ~SnapshotRunout() = default;
    // The key of the runout shown now.
    virtual QString txtID() const = 0;
    // The CFM box (fpDS3(4)).
    virtual QString cfmText() const = 0;
    // The hidden room-node box (fpdsinput(18)); the supply editor only.
    virtual void setRoomNode(const QString& node) { Q_UNUSED(node) }
    // A new airflow in the CFM box, handled as if typed: sized, named and saved.
    // False when the editor refused it (a value it does not take, a busy database):
    // nothing of it was kept.
    virtual bool setCfm(const QString& text) = 0;
    // The room box (fpText1); False as setCfm.
    virtual bool setRoom(const QString& text) = 0;
    virtual void PopDuctInfo() = 0;
    virtual void PopNames() = 0;
    virtual void SaveNode() = 0;
    // The two-state snapshot button ("..."): down while the window is open.
    virtual void setSnapshotButtonDown(bool down) = 0;
};

enum class SnapshotKind { Supply, Return };

struct SnapshotConfig {
    SnapshotKind kind = SnapshotKind::Supply;
    QString formName; // "frmSnapshot", "frmSnapshotRa"
    QString caption;  // "Supply CFM Snapshot", "Return CFM Snapshot"
    QList<int> hiddenColumns;
    QColor highlight;    // a row still short of air (or, where overServed, given more)
    int balanceColumn;   // the cell whose number above 0 highlights the row
    bool refusesComputedEdits; // an edit of Balance CFM is refused like Installed CFM
    bool overServed = false;   // a number below 0 highlights the row too

    static SnapshotConfig supply();
    static SnapshotConfig returnSide();
};

class CfmSnapshot {
public:
    enum Column { Room = 0, Include = 1, Required = 2, ThisRunout = 3, Installed = 4, Balance = 5, NodeCol = 6 };
    static const QStringList Headers;
    static QString NotSelectedText();
    // NotSelectedText's place when the job is linked to no job of the load program.
    static QString NotLinkedText();
    // NotSelectedText's place when the linked job of the load program has no systems.
    static QString NoLoadSystemsText();
    static QString NotOpenedText();
    static QString NotEditableText();
    static QString NotANumberText();
    static QString TooLargeText();
    static QString BelowZeroText();
    // "Bath", "Bath and Den", "Bath, Den and Hall".
    static QString ListText(const QStringList& items);

    static std::unique_ptr<CfmSnapshot> create(SnapshotKind kind, SnapshotRunout& runout);
    virtual ~CfmSnapshot();
    CfmSnapshot(const CfmSnapshot&) = delete;
    CfmSnapshot& operator=(const CfmSnapshot&) = delete;

    const SnapshotConfig& config() const { return m_config; }

    // The runout editor's snapshot button was clicked and is now down (or up). True
    // when the window is to be shown: the grid is filled, the ticks restored and the
    // boxes set. On False the window is to be closed (or stay closed); the button
    // has been set up.
    bool ButtonClicked(bool down);
    // Every way the window closes (Cancel, Save Selections, the close box, the
    // button): the editor's button goes up. Writes nothing.
    void Closed();

    // The runout the window writes to ("" before it opened).
    const QString& runoutKey() const { return m_key; }
    // The runout's row is still the node the window opened for: the same tree node
    // (not merely the same key) with the runout's tag. Without a program tree (the
    // snapshot used on its own) only the row's tag is checked, by the writes.
    bool ownsRunout() const;
    // The runout's node is the given node or lies below it, or has left the tree.
    bool runoutWithin(const TreeNode* node) const;
    static QString RunoutGoneText();
    // Why no room is listed ("" when rooms are listed).
    const QString& reason() const { return m_reason; }
    bool canSave() const { return m_reason.isEmpty(); }
    // The room (or rooms) the runout was given that the load calculation does not
    // list as given ("" when none).
    const QString& notice() const { return m_notice; }
    // What the window's airflow sums need said ("" when nothing): a runout's CFM too
    // large a number to hold, which a sum cannot add up (the sum is shown empty,
    // never as 0); a return runout carrying other than its rooms' shares.
    const QString& sumsNotice() const { return m_sumsNotice; }

    const TextGrid& grid() const { return m_grid; }
    int roomCount() const { return m_grid.rowCount() - 1; }
    QString cell(int row, int column) const { return m_grid.text(row, column); }
    // The row's background is the highlight colour (else the window colour).
    bool highlighted(int row) const;

    // The boxes. Supply: fpText1 the airflow this runout takes, fpText2 the room,
    // fpText3 the room's node. Return: fpText1 the runout's airflow, fpText2 the
    // rooms, fpText3 the system's installed return airflow, fpText4 the rooms'
    // required airflow.
    QString fpText1, fpText2, fpText3, fpText4;

    // In-place editing: the text before the edit is remembered; after it, the cell
    // holds the new text and the column's rule decides.
    void BeforeEdit(int row, int column);
    void AfterEdit(int row, int column, const QString& text);
    // The calculator over a CFM this Runout cell closed with this value.
    void CalculatorClosed(int row, double value);

    // Save Selections: True when the window is to close. When the runout editor
    // refuses the airflow or the room, False and nothing more is written.
    bool SaveSelections();
    // Cancel: nothing is undone; the window is to close.
    void Cancel() { Closed(); }
    // The runout's CFM was typed on its page while the window is open: the window
    // shows what the runout now carries, as it would at a new opening, unless its
    // own ticks and airflows have decided the runout's CFM since. Writes nothing.
    void RunoutCfmTyped();

    // After any change: the window shows the grid and the boxes again.
    std::function<void()> onChange;

protected:
    CfmSnapshot(SnapshotConfig config, SnapshotRunout& runout);

    // The grid's cells 3 and 4 of a fresh room row, and the ticks from the stored link.
    virtual void fillRow(QStringList& cells) = 0;
    virtual void restoreTicks() = 0;
    // After the fill: the boxes and the first update.
    virtual void afterFill() = 0;
    // A tick changed in the row (the cell holds the new text); False: refused, the
    // row is put back by the caller.
    virtual bool tickChanged(int row) = 0;
    // An airflow typed or calculated into the row; False: refused.
    virtual bool airflowChanged(int row) = 0;
    // After an edit that was put back (or one without a rule of its own): re-balance.
    virtual void afterRefusedEdit() = 0;
    virtual bool save() = 0;

    void changed();
    void setCell(int row, int column, const QString& text) { m_grid.setText(row, column, text); }
    bool ticked(int row) const { return m_grid.text(row, Include) == QLatin1String("-1"); }
    // Every row's highlight from its balance cell.
    void recolour();
    // Writes AlNode (Alnode 0: none), Runoutcfm and the room given (GivenRoomText;
    // cleared with Alnode 0) of the remembered runout's row.
    void SaveRunoutCFM(int cfm, int alnode, const QString& given);
    // Sets the columns of the runout's row ("Runoutcfm=?"; assignments is this
    // program's own text, values are bound).
    void writeRunoutRow(const QString& assignments, QVariantList values);
    // A whole number from 0 to 32767 for the store; nothing (with the message) below
    // 0 or past it.
    static std::optional<int> ToStoredCfm(double value);
    // The runout's tag ("runout", "ReturnRout").
    QString runoutTag() const;
    // False, with the reason shown and saving refused, once the runout is gone.
    bool checkOwnsRunout();
    // The row's room as the load calculation lists it now.
    LoadRoom listedRoom(int row) const;
    // The runout's name without its room and airflow ("SR-04"), for the notice.
    QString runoutName() const;
    // The load system of the load job read that lists a room of this name (and of
    // this node, when above 0) where this runout's load system does not; "" when
    // none does. For the notice: a failure to read is logged and gives "".
    QString otherListingSystem(const QString& name, int node) const;
    // Save Selections with no room ticked leaves the runout's room (and what goes
    // with it) as it stands unless the user unticked, in this window, a room the
    // runout held at the opening: a room typed by hand, or one given earlier that is
    // not listed now, is kept with its record. False while a room is ticked.
    bool keepsRoomWithoutTick() const;
    // After an edit: where keepsRoomWithoutTick() holds, a tick given and taken back
    // in this window leaves nothing behind; the link columns and the boxes are put
    // back as they were at the opening.
    void keepOpeningWithoutTick();
    // AlNode, Runoutcfm and includedCfm of the runout's row as stored.
    QVariantList storedLink() const;
    // The boxes were put back; a side keeps what follows from them in step.
    virtual void openingPutBack() {}
    // RunoutCfmTyped's work: True when the window shows something new.
    virtual bool followRunoutCfm() = 0;
    // The airflow box as it opened, which a put-back returns to; followed by the
    // CFM typed on the page while it is still what the window shows.
    const QString& openingCfmBox() const { return m_openingBoxes[0]; }
    void followOpeningCfmBox(const QString& shown, const QString& now);

    SnapshotConfig m_config;
    SnapshotRunout& m_runout;
    QString m_key;
    quint64 m_serial = 0; // the runout's tree node (0: none found)
    bool m_hadTree = false;
    QString m_reason;
    QString m_notice;
    QString m_sumsNotice;
    QString m_loadJob; // the load job the rooms were read from
    QString m_loadSystem; // the load system the runout's system is linked to
    TextGrid m_grid;
    std::vector<bool> m_highlight;

private:
    void fill();
    QString m_beforeEdit;
    std::vector<bool> m_heldAtOpening; // the rows ticked when the window opened
    bool m_heldUnticked = false;       // and one of them unticked since
    QVariantList m_openingLink;        // AlNode, Runoutcfm, includedCfm at the opening
    QString m_openingBoxes[4];
};

// The strict reading of a typed airflow: the whole text (blanks around it aside) is
// one number with a point as the decimal separator; "1,000", "12abc" and the empty
// text are not. A number too large for a double to hold is infinite.
std::optional<double> ReadTypedNumber(const QString& text);

// The airflow of the return runouts of a system of the open job that a snapshot gave
// rooms (those with a stored Runoutcfm), each by its CFM with its decimals; the
// runout exceptNode is left out. Not finite when a CFM is too large a number to
// hold: unreadable then gets the runout's name.
double GetRAInstalledCFM(int sysnode, qint64 exceptNode = -1, QString* unreadable = nullptr);

// The load job whose rows the snapshots and the system page read (its rooms, its
// systems): the number the load program's open job was saved as (CalorinTempJob;
// "working" while it was never saved there), or the saved job chosen (CalorinJob);
// empty while the open job is linked to none.
QString LinkedLoadJob();
// The load program's file (CalorinDB, open) holds a job of that number: its rows or
// its customer row. Failures pass on.
bool LoadProgramHoldsJob(const QString& job);

// The load jobs the open job's supply runouts keep as those their rooms were given
// from, each once, in order. Failures pass on.
QStringList RecordedLoadJobs();
// What the system page and the snapshots say while the open job is linked to no
// load job: the load jobs recorded, and how to link one again.
QString NotLinkedLoadText(const QStringList& recorded);
// In its place while the job is linked to a load job that the load program does
// not hold (a job resumed after a crash is linked by its own number).
QString NoLoadJobText(const QString& job, const QStringList& recorded);

// What to tell after the open job was linked to a load job: how many runouts were
// given rooms that its snapshot would not take as given under the link now; "" when
// none. Failures pass on.
QString RelinkNotice();

} // namespace plenara
