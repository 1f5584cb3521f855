#include "NodeEditor.h"
#include "core/AppState.h"
#include "core/DbFailure.h"
#include "tree/JobStore.h"
#include "tree/TreeState.h"
#include "core/DesignTree.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "sizing/PathLengths.h"

#include <cmath>
#include <optional>

namespace plenara {

namespace {

// unsaved reads False: a row its editor has written. True, Null and anything
// else is a row never saved.
bool savedRow(const QVariant& unsaved)
{
    if (IsEmptyValue(unsaved))
        return false;
    if (unsaved.toString().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return true;
    return StartsWithNumber(unsaved) && LeadingNumber(unsaved) == 0;
}

// Counts a nesting level (handlers running) for the length of a scope.
struct Depth {
    int& n;
    explicit Depth(int& d) : n(d) { ++n; }
    ~Depth() { --n; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

bool isOverflow()
{
    try {
        throw;
    } catch (const PlenaraError& e) {
        return e.number() == err::Overflow;
    } catch (...) {
        return false;
    }
}

} // namespace

const QString NodeEditor::NoNode = QStringLiteral("Text1");

bool NodeEditor::IsNoNode(const QString& key)
{
    return key == QLatin1String("Text1") || key == QLatin1String("txtID");
}

NodeEditor::NodeEditor(QString formName, QString namesTable)
    : m_formName(std::move(formName)), m_namesTable(std::move(namesTable))
{
    // A refused entry leaves the notice as it was.
    keep(m_loadNotice);
    keep(m_pathNotice);
    // A refused entry leaves the stored values it would have replaced kept.
    m_keepers << [this] {
        return std::function<void()>([this, was = m_storedKept] { m_storedKept = was; });
    };
    // The write that a refused entry undoes did not happen.
    m_keepers << [this] { return std::function<void()>([this, was = m_written] { m_written = was; }); };
    keep(m_rowName);
}

NodeEditor::~NodeEditor() = default;

QString NodeEditor::StoredNumber(const Row& row, const QString& column, const QString& box)
{
    const QVariant v = row.value(column);
    if (!PastDouble(v))
        return Text(v);
    m_storedKept.insert(column, v);
    m_unreadableBoxes.append({column, box});
    return {};
}

QVariant NodeEditor::NumberToWrite(const QString& column, const QString& text) const
{
    if (text.isEmpty() && unreadable(column))
        return {};
    return LeadingNumber(text);
}

void NodeEditor::keepStoredWhileEmpty(const QString& column)
{
    if (!m_storedKept.contains(column))
        m_storedKept.insert(column, m_loaded.value(column));
}

QString NodeEditor::unreadableLine(const QString& column, const QString& box) const
{
    Q_UNUSED(column)
    return QStringLiteral("The stored %1 is too large a number to hold, so its box is empty and the duct is not "
                          "sized. Type a new %1.")
        .arg(box);
}

QString NodeEditor::unreadableNotice() const
{
    QStringList lines;
    for (const auto& [column, box] : m_unreadableBoxes)
        if (m_storedKept.contains(column))
            lines << unreadableLine(column, box);
    return lines.join(QLatin1Char('\n'));
}

QString NodeEditor::Text(const QVariant& v)
{
    if (IsEmptyValue(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

void NodeEditor::changed()
{
    if (m_onChange)
        m_onChange();
}

void NodeEditor::reportStatus(const QString& text)
{
    if (m_onStatus)
        m_onStatus(text);
}

NodeEditor::Refusal NodeEditor::handlerFailed(const QString& label)
{
    if (app().DebugMode)
        throw;
    const bool overflow = isOverflow();
    const QString why = failureText(DbFile::Job);
    LogException(m_formName, label);
    if (!overflow)
        return {why, {}};
    // A number within range that makes a path or a fitting list add up past 16 bits:
    // the message says what the line says.
    const QString sum = SumTooLargeWhy();
    return {sum, sum.left(1).toUpper() + sum.mid(1) + QLatin1Char('.')};
}

QString NodeEditor::SumTooLargeWhy()
{
    return QStringLiteral("a path or fitting sum would come to more than 32767 ft");
}

QString NodeEditor::NotTakenLine(const QString& why, const QString& kept)
{
    // A fragment reads on after "Not taken: "; a failed write is worded as
    // sentences, which follow what is kept.
    if (why.endsWith(QLatin1Char('.')))
        return kept.isEmpty() ? QStringLiteral("Not taken. ") + why : QStringLiteral("Not taken: ") + kept + QStringLiteral(". ") + why;
    return QStringLiteral("Not taken: ") + why + (kept.isEmpty() ? QStringLiteral(".") : QStringLiteral("; ") + kept + QLatin1Char('.'));
}

QString NodeEditor::NotSavedLine(DbFailure kind, const QString& why)
{
    // A failure that may pass: what it is, that the page stores the text by itself
    // once it has passed, and what the user can do to that end.
    struct Passing {
        DbFailure kind;
        const char* once;
        const char* fix;
    };
    static const Passing passing[] = {
        {DbFailure::Busy, "the database is free", "close the other program"},
        {DbFailure::ReadOnly, "the file can be written", "check its permissions"},
        {DbFailure::Full, "there is room on the disk", "free some disk space"},
        {DbFailure::Io, "the disk works again", "check the disk"},
        {DbFailure::Gone, "the disk is back", "reconnect the disk that holds it"},
    };
    for (const Passing& p : passing)
        if (p.kind == kind) {
            const QString what = kind == DbFailure::Full
                                     ? QStringLiteral("the disk is full")
                                     : QStringLiteral("the job database ") + DbFailurePredicate(kind, Step::Write);
            return QStringLiteral("Not saved: ") + what +
                   QStringLiteral(". The page keeps what you typed and stores it by itself once ") +
                   QString::fromLatin1(p.once) + QStringLiteral("; ") + QString::fromLatin1(p.fix) +
                   QLatin1Char('.');
        }
    return QStringLiteral("Not saved: the page keeps what you typed. ") + why;
}

QString NodeEditor::NotSavedLine()
{
    DbFailure kind = DbFailure::None;
    try {
        throw;
    } catch (const std::exception& e) {
        kind = DbFailureOf(e);
    } catch (...) {
    }
    return NotSavedLine(kind, failureText(DbFile::Job));
}

void NodeEditor::refuse(const Refusal& r)
{
    if (m_holding) {
        if (!m_held)
            m_held = r;
        return;
    }
    reportStatus(NotTakenLine(r.why, {}));
    if (!r.message.isEmpty())
        Message(r.message, Icon::Exclamation);
}

std::optional<NodeEditor::Refusal> NodeEditor::enter(const std::function<void()>& entry)
{
    if (m_holding == 0)
        m_held.reset();
    ++m_holding;
    try {
        entry();
    } catch (...) {
        --m_holding;
        throw;
    }
    --m_holding;
    std::optional<Refusal> r;
    if (m_holding == 0)
        r.swap(m_held);
    return r;
}

std::optional<NodeEditor::Refusal> NodeEditor::enterKey(const std::function<void()>& entry)
{
    Depth key(m_keys);
    BusyWait wait(app().JobDB, KeyBusyWaitMs);
    return enter(entry);
}

void NodeEditor::RefuseNegative(const QString& text)
{
    if (text.trimmed().startsWith(QLatin1Char('-'))) {
        InputRefused r;
        r.why = QStringLiteral("a value below 0 cannot be used here");
        throw r;
    }
}

void NodeEditor::RefuseOutside(const QString& text, double low, double high)
{
    // Halves to even, as the 16-bit conversion that the sizing applies; a number
    // too large to hold is past either end, never 0.
    const double v = RoundHalfEven(TypedNumber(text));
    if (v >= low && v <= high)
        return;
    const QString range = v > high ? QStringLiteral("numbers above %1 cannot be used here").arg(high)
                                   : QStringLiteral("numbers below %1 cannot be used here").arg(low);
    InputRefused r;
    r.why = range;
    r.message = QStringLiteral("Overflow\r\n") + range.left(1).toUpper() + range.mid(1) + QLatin1Char('.');
    throw r;
}

void NodeEditor::RefuseTooLarge(const QString& text)
{
    if (std::isfinite(TypedNumber(text)))
        return;
    InputRefused r;
    // No range to name: the line says it, without a message box.
    r.why = QStringLiteral("the number is too large to be held");
    throw r;
}

void NodeEditor::keep(QString& field)
{
    m_keepers << [&field] { return std::function<void()>([&field, was = field] { field = was; }); };
    m_designs << [&field, design = field] { field = design; };
}

void NodeEditor::keep(bool& field)
{
    m_keepers << [&field] { return std::function<void()>([&field, was = field] { field = was; }); };
    m_designs << [&field, design = field] { field = design; };
}

void NodeEditor::keep(std::function<QString()> get, std::function<void(const QString&)> set)
{
    m_designs << [set, design = get()] { set(design); };
    m_keepers << [get = std::move(get), set = std::move(set)] {
        return std::function<void()>([set, was = get()] { set(was); });
    };
}

void NodeEditor::refuseWithoutNode() const
{
    if (hasNode())
        return;
    InputRefused r;
    r.why = m_formName == QLatin1String("frmSystem") ? QStringLiteral("no system is loaded here")
                                                     : QStringLiteral("no duct is loaded here");
    throw r;
}

bool NodeEditor::handle(const QString& label, const std::function<void()>& body, Writes writes)
{
    QList<std::function<void()>> putBack;
    for (const auto& k : m_keepers)
        putBack << k();
    const QString name = m_name;
    auto takeBack = [&] {
        for (const auto& p : putBack)
            p();
        setName(name);
    };
    const int failedSaves = m_failedSaves;
    bool kept = false;
    Depth depth(m_handling);
    try {
        refuseWithoutNode();
        // The transaction takes the write lock at once, waiting while another
        // program writes.
        std::optional<Transaction> tx;
        if (writes == Writes::Rows)
            tx.emplace(app().JobDB);
        body();
        if (m_failedSaves == failedSaves) {
            if (tx) {
                tx->commit();
                NoteJobEntry();
            }
            kept = true;
        } else {
            takeBack(); // the transaction goes with tx
            refuse({m_saveFailure, {}});
        }
    } catch (const InputRefused& r) {
        takeBack();
        refuse(r);
    } catch (...) {
        takeBack();
        refuse(handlerFailed(label));
    }
    changed();
    notePending();
    return kept;
}

void NodeEditor::renameTreeNode()
{
    if (!hasNode() || !app().tree)
        return;
    if (TreeNode* n = app().tree->find(m_txtID))
        app().tree->setText(n, m_name);
}

void NodeEditor::setName(const QString& text)
{
    if (text == m_name)
        return;
    m_name = text;
    renameTreeNode();
}

void NodeEditor::cmbName_Change(const QString& text)
{
    // Without a node the name would rename nothing and be stored nowhere: handle
    // refuses it.
    takeText(QStringLiteral("cmbName_Change()"), [&] { setName(text); });
}

bool NodeEditor::takeText(const QString& label, const std::function<void()>& body, bool noted)
{
    if (!handle(label, body, Writes::Nothing))
        return false;
    m_saveFailed = false;
    // What the program sets while a node loads is no typing; a text typed back to
    // what the row holds has nothing to write.
    if (app().LoadingNode || !hasUnwrittenEntries()) {
        notePending();
        return true;
    }
    if (pending()) {
        // The text before this key is still waiting for its write: this key tries it
        // once without waiting, and otherwise leaves it to the page's next try.
        m_pendingNoted = m_pendingNoted || noted;
        if (writePending(m_keys ? 0 : BusyWaitMs))
            return true;
        m_saveFailed = true;
        return false;
    }
    {
        Depth quiet(m_handling); // told below, as a typed text and not as a refusal
        SaveNode();
    }
    if (!m_saveFailed) {
        if (noted)
            NoteJobEntry();
        return true;
    }
    m_pendingKey = m_txtID;
    m_pendingNoted = noted;
    m_pendingLine = NotSavedLine(m_saveFailureKind, m_saveFailure);
    if (!m_holding)
        reportStatus(m_pendingLine);
    changed();
    notePending();
    return false;
}

bool NodeEditor::pending() const
{
    return hasNode() && m_pendingKey == m_txtID && hasUnwrittenEntries();
}

bool NodeEditor::writePending(int waitMs)
{
    if (!pending()) {
        notePending();
        return true;
    }
    // Never in the middle of another step: it writes what it means to write, and
    // its own save of the page writes this too.
    const TreeState& t = treeState();
    if (app().LoadingNode || t.SuppressEvents || t.RemovingItem || app().JobDB.transactionOpen())
        return false;
    try {
        BusyWait wait(app().JobDB, waitMs);
        writeRow();
        if (!pending())
            afterSave();
    } catch (...) {
        // Logged and told when the text first failed; the line follows the reason.
        const QString line = NotSavedLine();
        if (line != m_pendingLine) {
            m_pendingLine = line;
            if (m_onPending)
                m_onPending();
        }
        return false;
    }
    changed();
    notePending();
    return !pending();
}

void NodeEditor::notePending()
{
    const bool now = pending();
    if (now == m_pendingTold)
        return;
    m_pendingTold = now;
    if (m_onPending)
        m_onPending();
}

void NodeEditor::PopNames()
{
    TrapVoid(m_formName, QStringLiteral("PopNames()"), [&] {
        const QString remembered = m_name;
        QStringList list;
        for (const Row& r :
             app().NamesDB.rows(QStringLiteral("SELECT * FROM %1 ORDER BY roworder").arg(quoteId(m_namesTable))))
            list << Text(r, QStringLiteral("Name"));
        m_names = list;
        // A page without a node shows no name, not even a default one.
        if (!remembered.isEmpty() || !hasNode())
            setName(remembered);
        else if (!list.isEmpty())
            setName(list.first());
        else
            setName(QString());
    });
    changed();
}

void NodeEditor::noteLoadFailure()
{
    // Logged as every failed load; a path or a fitting list past 16 bits is also
    // told on the page, since the user can mend it.
    try {
        throw;
    } catch (const PlenaraError& e) {
        // A plain 16-bit overflow is a path sum; a fitting list says so itself.
        if (e.number() == err::Overflow) {
            m_pathNotice = e.description() == QLatin1String("Overflow");
            const QString who = !ToldName(m_name).isEmpty() ? ToldName(m_name) : nodeWho(QString());
            m_loadNotice = who + QStringLiteral(": ") + (m_pathNotice ? PathTooLongText() : e.description());
        }
    } catch (...) {
    }
    m_loadFailure = failureText(DbFile::Job, Naming::Plain, Step::Read);
    LogException(m_formName, m_loadLabel);
}

QString NodeEditor::nodeWho(const QString& key) const
{
    if (app().tree)
        if (TreeNode* n = app().tree->find(key); n && !ToldName(n->text()).isEmpty())
            return ToldName(n->text());
    return m_formName == QLatin1String("frmSystem") ? QStringLiteral("This system") : QStringLiteral("This duct");
}

void NodeEditor::showUnloaded(const QString& key, bool found)
{
    // A half-filled editor must never be written into a node, nor show another
    // node's values as if entries went there.
    m_txtID = NoNode;
    for (const auto& design : m_designs)
        design();
    setName(QString()); // no node: no tree node is renamed
    emptyUnloaded();
    const QString who = nodeWho(key);
    if (!found) {
        m_loadNotice = who + QStringLiteral(" has no row in the job database: there is nothing to show, and this page "
                                            "takes no entry. Delete it from the tree and add it again.");
        return;
    }
    QString why = m_loadFailure;
    if (!why.isEmpty() && !why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    m_loadNotice = who + QStringLiteral(" could not be loaded, and this page takes no entry until it is. ") + why;
}

bool NodeEditor::loadPathSums(const std::function<void()>& sums)
{
    try {
        sums();
        return true;
    } catch (const PlenaraError& e) {
        if (app().DebugMode || e.number() != err::Overflow || e.description() != QLatin1String("Overflow"))
            throw;
        noteLoadFailure();
        return false;
    }
}

void NodeEditor::pathSumsAddUp()
{
    if (m_pathNotice) {
        m_loadNotice.clear();
        m_pathNotice = false;
    }
}

void NodeEditor::putBackTreeName()
{
    if (!hasNode() || m_name == m_rowName || !app().tree)
        return;
    if (TreeNode* n = app().tree->find(m_txtID); n && n->text() == m_name)
        app().tree->setText(n, m_rowName);
}

void NodeEditor::LoadNode(QString& key)
{
    putBackTreeName();
    // What was typed on the node shown and not written goes with it.
    m_pendingKey.clear();
    m_pendingNoted = false;
    FlagGuard loading(app().LoadingNode);
    m_loadNotice.clear();
    m_pathNotice = false;
    m_storedKept.clear();
    m_unreadableBoxes.clear();
    m_loaded = Row();
    m_written.clear();
    m_loadLabel = QStringLiteral("LoadNode(") + key + QLatin1Char(')');
    auto trapped = [&](const std::function<bool()>& body) {
        try {
            return body();
        } catch (...) {
            if (app().DebugMode)
                throw;
            noteLoadFailure();
            return false;
        }
    };
    bool rowFound = true;
    const bool loaded = trapped([&] {
        beforeRead(key);
        const Row row = app().JobDB.first(
            QStringLiteral("SELECT * FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"), {KeyNumber(key)});
        if (row.isEmpty()) {
            m_txtID = NoNode;
            rowFound = false;
            return false;
        }
        m_loaded = row;
        m_txtID = QStringLiteral("n") + Text(row, QStringLiteral("Node"));
        m_rowName = Text(row, QStringLiteral("Name"));
        setName(m_rowName);
        fillFromRow(row, savedRow(row.value(QStringLiteral("unsaved"))));
        return true;
    });
    if (!loaded) {
        showUnloaded(key, rowFound);
        changed();
        notePending();
        return;
    }
    // The tree is kept in order by the commands that change it: a load moves no row.
    trapped([&] {
        finishLoad();
        return true;
    });
    // What a load shows, of a new node too, is no entry of the user's.
    m_written = pageColumns();
    changed();
    notePending();
}

QList<QPair<QString, QVariant>> NodeEditor::pageColumns() const
{
    return QList<QPair<QString, QVariant>>{{QStringLiteral("Name"), m_name}} + columnsToWrite();
}

bool NodeEditor::hasUnwrittenEntries() const
{
    return hasNode() && pageColumns() != m_written;
}

bool NodeEditor::saveBlocked() const
{
    return treeState().RemovingItem || app().LoadingNode;
}

void NodeEditor::SaveNode()
{
    m_saveFailed = false;
    if (!hasNode())
        return;
    if (!saveBlocked()) {
        try {
            writeRow();
        } catch (...) {
            m_saveFailed = true;
            ++m_failedSaves;
            if (app().DebugMode)
                throw;
            m_saveFailure = failureText(DbFile::Job);
            try {
                throw;
            } catch (const std::exception& e) {
                m_saveFailureKind = DbFailureOf(e);
            } catch (...) {
                m_saveFailureKind = DbFailure::None;
            }
            LogException(m_formName, QStringLiteral("SaveNode()"));
            // Inside a handler the refusal of the change tells it.
            if (!m_handling)
                reportStatus(QStringLiteral("Not saved: ") + ToldName(m_name) + QStringLiteral(" - ") + m_saveFailure);
        }
    }
    afterSave();
    notePending();
}

void NodeEditor::writeRow()
{
    // A node that has left the tree is never written back.
    TreeNode* node = app().tree ? app().tree->find(m_txtID) : nullptr;
    if (!node)
        return;
    const int number = KeyNumber(m_txtID);
    QVariant parent;
    if (node->parent())
        parent = node->parent()->key().mid(1).toInt();
    QList<QPair<QString, QVariant>> cols = {
        {QStringLiteral("Job"), QStringLiteral("working")},
        {QStringLiteral("Node"), number},
        {QStringLiteral("Parent"), parent},
        {QStringLiteral("Tag"), node->tag()},
        {QStringLiteral("Name"), m_name},
        {QStringLiteral("unsaved"), 0},
    };
    cols += columnsToWrite();
    // A column whose stored value could not be read keeps it until a new value is
    // written: an empty box is not a value.
    QStringList replaced;
    for (auto& [column, value] : cols) {
        auto kept = m_storedKept.constFind(column);
        if (kept == m_storedKept.constEnd())
            continue;
        if (IsEmptyValue(value))
            value = *kept;
        else
            replaced << column;
    }
    QStringList names, sets, marks;
    QVariantList binds;
    for (const auto& [column, value] : cols) {
        names << quoteId(column);
        sets << quoteId(column) + QStringLiteral("=?");
        marks << QStringLiteral("?");
        // An empty box is stored as the empty text, never as Null.
        binds << (value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral("")) : value);
    }
    Db& db = app().JobDB;
    Transaction tx(db);
    const QVariant rowid = db.scalar(
        QStringLiteral("SELECT rowid FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"), {number});
    if (rowid.isValid()) {
        binds << rowid;
        db.exec(QStringLiteral("UPDATE nodes SET %1 WHERE rowid=?").arg(sets.join(QLatin1Char(','))), binds);
    } else {
        db.exec(QStringLiteral("INSERT INTO nodes (%1) VALUES (%2)")
                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                binds);
    }
    tx.commit();
    for (const QString& column : replaced)
        m_storedKept.remove(column);
    m_written = pageColumns();
    m_rowName = m_name;
    // A text that waited for its write is in the row now, whichever save wrote it.
    if (m_pendingNoted && m_pendingKey == m_txtID) {
        NoteJobEntry();
        m_pendingNoted = false;
    }
}

} // namespace plenara
