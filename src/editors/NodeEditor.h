#pragma once
// The window-free part of the node editors (system, supply trunk, supply runout,
// return trunk, return runout): the key of the node shown (txtID), the name box and
// its list of default names, the shape of a load, the guards of a save and the
// error convention. An editor page only shows these values and forwards the user's
// actions; it hears of every change through the change listener.
//
// Loading: LoadNode(key) sets LoadingNode for its run, reads the node's working
// row and lets the editor fill itself (fillFromRow); a saved row (unsaved False)
// shows its stored values, a never-saved one new-node values. With no row, or on
// any failure inside the load (logged under "LoadNode(<key>)"), txtID goes back to
// "Text1" so that no later save writes into a node that was not loaded; every field
// and the name go back to their design values, so that the page shows nothing of
// the node shown before, and the load notice says why and what to do. Until a node
// is loaded every entry is refused. A path sum past 32767 ft that the editor's fill
// runs through loadPathSums leaves the node loaded without it. Nothing in a load
// processes window events.
//
// Saving: SaveNode() writes nothing while no node is loaded; the editor's guard
// (saveBlocked) decides the rest. A failed write is logged under "SaveNode()" and
// reported through the status listener; the row keeps its previous values.
#include "core/Database.h"
#include "core/Numbers.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace plenara {

class TreeNode;

class NodeEditor {
public:
    // The key box's design text; "Text1" and "txtID" both mean that no node is loaded.
    static const QString NoNode;
    static bool IsNoNode(const QString& key);

    // formName: "frmSystem", "frmTrunk", ...; namesTable: the kind's table of NamesDB.
    NodeEditor(QString formName, QString namesTable);
    virtual ~NodeEditor();
    NodeEditor(const NodeEditor&) = delete;
    NodeEditor& operator=(const NodeEditor&) = delete;

    const QString& formName() const { return m_formName; }
    const QString& txtID() const { return m_txtID; }
    bool hasNode() const { return !IsNoNode(m_txtID); }

    // The name box (cmbName): its text and its list of default names.
    const QString& name() const { return m_name; }
    const QStringList& names() const { return m_names; }
    // The user typed a name or picked one from the list: the tree node follows and
    // the row takes it at once (takeText). Refused while no node is loaded.
    void cmbName_Change(const QString& text);
    // Refills the list from the kind's table in roworder; an empty box takes the
    // first name, a name in the box is kept. With no node loaded the box stays empty.
    void PopNames();

    void LoadNode(QString& key);
    // Why the last load could not load or size the node when the user can mend it
    // (a path or a fitting list past 32767 ft); empty otherwise. A path's notice goes
    // with the first taken entry after which the node's path sums add up again.
    const QString& loadNotice() const { return m_loadNotice; }
    void SaveNode();
    // True when the last SaveNode meant to write the row and could not.
    bool saveFailed() const { return m_saveFailed; }
    // Why it could not (what to do included); empty when it could.
    QString saveFailure() const { return m_saveFailed ? m_saveFailure : QString(); }
    // True while the page shows a value that its row does not hold: a name, a room
    // or a load-program system whose write failed, not written since.
    bool hasUnwrittenEntries() const;
    // A text typed on the node shown whose write failed and that its row still does
    // not hold: it waits for writePending (the page tries it again while it is on
    // screen), or for any save of the node. Never of another node than the one it
    // was typed on: a load ends it.
    bool pending() const;
    // What the page's line says while something is pending.
    QString pendingLine() const { return pending() ? m_pendingLine : QString(); }
    // Writes what is pending, waiting at most waitMs for another program's lock;
    // nothing while a load, a removal, a rebuild of the tree or a transaction of
    // another step is running. A failure is told and logged when the text first
    // failed, not again. True when nothing is pending any more.
    bool writePending(int waitMs);
    // Hears whenever pending() may have turned.
    void setPendingListener(std::function<void()> f) { m_onPending = std::move(f); }
    // The page is left, or loads a node, without writing what it holds: the tree
    // gives the node shown the name its row keeps, where it still shows the name
    // typed here.
    void putBackTreeName();

    // What the page says of stored values that cannot be read (a number past what a
    // double holds, brought in from elsewhere): one line per box, naming it and
    // asking for a new value; empty when there is none.
    QString unreadableNotice() const;
    // True while a box shows empty because its stored value cannot be read and no
    // new value has been typed.
    bool hasUnreadable() const { return !m_storedKept.isEmpty(); }

    // The page's listeners: a value changed; a failure the user should know of
    // (shown in the main window's status bar).
    void setChangeListener(std::function<void()> f) { m_onChange = std::move(f); }
    void setStatusListener(std::function<void(const QString&)> f) { m_onStatus = std::move(f); }

    // Runs a value-change handler as one transaction of the job database. A handler
    // that fails, or that could not save the row, is refused as a whole: the
    // transaction is undone and the kept fields (keep) and the name go back to what
    // they held before, so that box, field and row keep the last accepted value. A
    // failure is logged under the label. The refusal is told (the status listener,
    // and a message for an overflow) unless a page holds it (enter); the change
    // listener hears of the change either way. True when the change was kept.
    // A handler that writes nothing (Writes::Nothing) runs without the transaction,
    // so that another program writing the job never refuses it.
    enum class Writes { Rows, Nothing };
    bool handle(const QString& label, const std::function<void()>& body, Writes writes = Writes::Rows);

    // The status line for a refused entry: its reason and what is kept ("the box
    // keeps 5", "5 is in effect now", or nothing).
    static QString NotTakenLine(const QString& why, const QString& kept);
    // The status line for a typed text that could not be written (why: the failure's
    // words): the page keeps it and stores it by itself once it can, and what the
    // user can do to that end. The second form words the failure being handled
    // (call it inside a catch).
    static QString NotSavedLine(DbFailure kind, const QString& why);
    static QString NotSavedLine();
    // Why an entry was not taken: a reason that goes on "Not taken: ", and the text
    // of the one message the refusal asks for (empty: none).
    struct Refusal {
        QString why;
        QString message;
    };
    // What a handler throws for an input it does not take.
    struct InputRefused : Refusal {};
    // Runs a page's entry (the handlers it calls) and gives back the first refusal
    // instead of telling it, so that the page can put the box back first.
    std::optional<Refusal> enter(const std::function<void()>& entry);
    // The same for a key or click on the page: its writes wait at most
    // KeyBusyWaitMs for another program, so the window never freezes; the
    // program's own commands keep BusyWaitMs.
    std::optional<Refusal> enterKey(const std::function<void()>& entry);
    // The rules of the number boxes. A length, distance, airflow, height or quantity
    // has no meaning below 0; it and a position must fit the 16 bits that the sizing
    // adds them up in: a text whose number (rounded as the sizing rounds it) lies
    // outside low..high is refused with an overflow message.
    static void RefuseNegative(const QString& text);
    static void RefuseOutside(const QString& text, double low, double high);
    static void RefuseAbove16Bit(const QString& text) { RefuseOutside(text, 0, 32767); }
    // A number too large to be held (400 nines) is refused in every
    // number box, also in those without a range; the ranges above refuse it too.
    static void RefuseTooLarge(const QString& text);
    // Why an entry is refused that makes a path or a fitting list add up past
    // 32767 ft.
    static QString SumTooLargeWhy();
    // A number box's text as it is taken: the number boxes' columns hold 50
    // characters, so a longer text (400 zeros and "50") is taken as the number's
    // shortest text, which the box then shows and the name uses.
    static constexpr int NumberColumnWidth = 50;
    static QString Taken(const QString& text) { return FitNumberText(text, NumberColumnWidth); }

protected:
    // One editor's part of a load, after txtID and the name are set. saved: the row's
    // unsaved is False.
    virtual void fillFromRow(const Row& row, bool saved) = 0;
    // Runs inside the trapped load before the row is read (the return runout brings
    // its trunk's junction values up to date first).
    virtual void beforeRead(const QString& key) { Q_UNUSED(key) }
    // The end of a successful load (duct editors: the closing replay and save).
    virtual void finishLoad() {}
    // A load that failed has left txtID without a node and every kept field at its
    // design value: what else the editor shows of a node goes too.
    virtual void emptyUnloaded() {}
    // Runs the path sums of a load (inside fillFromRow). A sum past 32767 ft is logged
    // as a failed load and told (loadNotice), and gives false: the load goes on
    // without it. Any other failure fails the load.
    bool loadPathSums(const std::function<void()>& sums);
    // The node's path sums have just added up: a path's notice has gone.
    void pathSumsAddUp();
    // The columns the editor writes besides Job, Node, Parent, Tag, Name and unsaved;
    // names from the editor's fixed list.
    virtual QList<QPair<QString, QVariant>> columnsToWrite() const = 0;
    // True when SaveNode must not write the row (a node is loaded).
    virtual bool saveBlocked() const;
    // Runs after every SaveNode that had a node, written or not (the system editor
    // refreshes the job check).
    virtual void afterSave() {}

    // A text the user typed (a name, a room, a load-program system): body takes it
    // (through handle, without a transaction of its own) and the row is written at
    // once, as a number is at every key, so that a crash loses no more than the last
    // key. A write that fails keeps the text: the page and the tree go on showing it,
    // hasUnwrittenEntries() stays true until a write goes through, and the failure is
    // told, by the page that runs the entry (saveFailed()) or on the status listener.
    // noted: the text counts as an entry of the job (NoteJobEntry) once written, for
    // a column the saved job's comparison does not look at. True when taken and
    // written (or nothing new was there to write). Typed (enterKey), the write
    // waits at most KeyBusyWaitMs for another program; one that fails leaves the
    // text pending, and while it is pending a key tries the write without waiting
    // at all. Set by a command, it waits as the command's other writes do.
    bool takeText(const QString& label, const std::function<void()>& body, bool noted = false);

    // The fields a refused change puts back (see handle); a failed load sets them
    // to the value they hold here, their design value.
    void keep(QString& field);
    void keep(bool& field);
    void keep(std::function<QString()> get, std::function<void(const QString&)> set);

    // The program sets the name box: the tree node follows.
    void setName(const QString& text);
    void setNames(const QStringList& names) { m_names = names; }
    void changed();
    void reportStatus(const QString& text);
    // A handler failed (the failure being handled): logged, and the refusal for it.
    Refusal handlerFailed(const QString& label);
    void refuse(const Refusal& r);
    // Writes the row; raises on failure.
    void writeRow();
    // Tells the pending listener when pending() has turned.
    void notePending();

    // A stored number for its box (caption box): as Text, except that a value past
    // what a double holds gives the empty text and is told (unreadableNotice); its
    // column keeps the stored value until a new value is written for it.
    QString StoredNumber(const Row& row, const QString& column, const QString& box);
    // The column keeps what the load found in it while the editor's value for it is
    // empty (a total that cannot be computed from a box that cannot be read).
    void keepStoredWhileEmpty(const QString& column);
    // The column's stored value could not be read and nothing new was written yet.
    bool unreadable(const QString& column) const { return m_storedKept.contains(column); }
    // What a number box writes into its column: the text's number, or nothing while
    // the box is empty over a stored value that cannot be read (the row keeps it).
    QVariant NumberToWrite(const QString& column, const QString& text) const;
    // The line for a box whose stored value cannot be read: what it means for the
    // node and what to do.
    virtual QString unreadableLine(const QString& column, const QString& box) const;

    // Stored values as the boxes show them: Null and empty give the empty text, a
    // number its shortest text.
    static QString Text(const QVariant& v);
    static QString Text(const Row& row, const QString& column) { return Text(row.value(column)); }

private:
    // The name and the editor's columns as the page holds them now.
    QList<QPair<QString, QVariant>> pageColumns() const;
    void renameTreeNode();
    // Inside a catch during a load: logs the failure under the load's label and
    // keeps what the page is to say of it.
    void noteLoadFailure();
    // A load that failed (found: the row was there): nothing of any node is shown,
    // and the notice says why.
    void showUnloaded(const QString& key, bool found);
    // The node a notice speaks of: its name in the tree, else "This system" or
    // "This duct".
    QString nodeWho(const QString& key) const;
    // An entry while no node is loaded is stored nowhere: it is refused.
    void refuseWithoutNode() const;

    QString m_formName;
    QString m_namesTable;
    QString m_txtID = NoNode;
    bool m_saveFailed = false;
    int m_failedSaves = 0; // saves that meant to write and could not, ever
    QString m_saveFailure; // why the last save failed
    DbFailure m_saveFailureKind = DbFailure::None;
    QString m_pendingKey;  // the node a typed text is pending on
    bool m_pendingNoted = false; // it counts as a job entry once written
    QString m_pendingLine;
    bool m_pendingTold = false; // pending() as the listener last heard it
    std::function<void()> m_onPending;
    QString m_loadNotice;
    bool m_pathNotice = false; // the notice is of a path past 32767 ft
    QString m_loadLabel;       // "LoadNode(<key>)" of the load running or last run
    QString m_loadFailure;     // the words of the last load's failure
    int m_handling = 0;    // handlers running
    int m_holding = 0;     // entries whose refusal a page holds
    int m_keys = 0;        // keys and clicks of the page being taken
    std::optional<Refusal> m_held;
    // Each gives a closure that puts its field back to the value it holds now.
    QList<std::function<std::function<void()>()>> m_keepers;
    // Each puts its field back to its design value.
    QList<std::function<void()>> m_designs;
    QString m_name;
    QString m_rowName; // the name in the row of the node shown, as last read or written
    QStringList m_names;
    Row m_loaded;                          // the row of the last load
    QList<QPair<QString, QVariant>> m_written; // pageColumns() as last loaded or written
    QHash<QString, QVariant> m_storedKept; // column -> the stored value it keeps
    QList<QPair<QString, QString>> m_unreadableBoxes; // column, box caption; in load order
    std::function<void()> m_onChange;
    std::function<void(const QString&)> m_onStatus;
};

} // namespace plenara
