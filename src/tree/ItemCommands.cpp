#include "ItemCommands.h"
#include "core/DesignTree.h"
#include "MainHooks.h"
#include "NodeSelection.h"
#include "TreeClipboard.h"
#include "TreeLookups.h"
#include "TreeState.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Editor.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Prompter.h"
#include "core/Schema.h"
#include "core/Trap.h"

#include <QColor>

namespace plenara {

namespace {

const QString modMain = QStringLiteral("modMain");
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

// One kind of node that an add command makes.
struct AddKind {
    const char* tag;
    const char* parentTag;   // the tag the parent must have
    const char* parentTag2;  // a second allowed parent tag (no walk), or nullptr
    bool walkUp;             // look for the parent at or above the selection
    const char* refusal;
    const char* label;       // error log label
    const char* placeholder; // followed directly by the key
    const char* image;
    QColor color;
    bool bold;
    bool sortParent;
};

const AddKind kZone{"zone", "system", nullptr, true, "Zones can only be added to a system.", "AddZone()", "Zone ",
                    "", red, true, false};
const AddKind kTrunk{"trunk", "system", "trunk", false, "Trunks can only be added to a system or another trunk.",
                     "AddTrunk()", "trunk", "maintrunk", red, true, false};
const AddKind kRunout{"runout", "trunk", nullptr, true, "Supply Runouts can only be added to a Supply Trunk.",
                      "AddRunout()", "Runouts ", "branchrun", red, false, true};
const AddKind kWindow{"window", "runout", nullptr, true, "Windows can only be added to a runout.", "AddWindow()",
                      "Window ", "branchrun", QColor(), false, true};
const AddKind kRunoutftg{"runoutftg", "trunk", nullptr, true, "Runout Fittings can only be added to a Supply Trunk.",
                         "AddRunoutftg()", "Runout Fittings ", "branchrun", QColor(), false, true};
const AddKind kReturnTrunk{"returntnk", "system", "returntnk", false,
                           "Return Trunks can only be added to a system or another return trunk.", "AddCeiling()",
                           "return", "maintrunk", blue, true, false};
const AddKind kReturnRout{"ReturnRout", "returntnk", nullptr, true, "Return Runouts can only be added to a Return Trunk.",
                          "AddReturnRout()", "ReturnRout ", "branchrun", blue, false, true};
const AddKind kFloor{"floor", "trunk", nullptr, true, "Floors can only be added to a trunk.", "AddFloor()", "Fittings ",
                     "branchrun", QColor(), false, false};

QString S(const char* s) { return QString::fromLatin1(s); }

// The parent for a new node of the kind, or nullptr after the refusal was shown.
TreeNode* findParent(const AddKind& k, TreeNode* selected)
{
    TreeNode* parent = nullptr;
    if (k.walkUp)
        parent = FindUp(selected, S(k.parentTag));
    else if (selected->tag() == S(k.parentTag) || (k.parentTag2 && selected->tag() == S(k.parentTag2)))
        parent = selected;
    if (!parent)
        Message(S(k.refusal), Icon::Exclamation);
    return parent;
}

// Writes the row of a node that is not in the tree yet. The row is written from a
// tree node (key, parent's key, tag, text, expanded state), so a detached stand-in
// carries exactly that; the real node joins the tree once the row is stored.
void writeNewRow(const QString& parentKey, const QString& key, const QString& tag, const QString& text)
{
    DesignTree standIn;
    TreeNode* parent = standIn.add(nullptr, parentKey, QString());
    TreeNode* node = standIn.add(parent, key, text);
    standIn.setTag(node, tag);
    WriteNodeRow(node);
}

TreeNode* addTreeNode(const AddKind& k, TreeNode* parent, const QString& key, const QString& text)
{
    DesignTree& tree = *app().tree;
    TreeNode* node = tree.add(parent, key, text);
    if (*k.image)
        tree.setImage(node, S(k.image));
    tree.setTag(node, S(k.tag));
    tree.setBold(node, k.bold);
    if (k.color.isValid())
        tree.setColor(node, k.color);
    return node;
}

void failed(const QString& reason)
{
    Message(QStringLiteral("The new item could not be added. ") + reason + QStringLiteral(" Nothing was changed."),
            Icon::Exclamation);
}

// The common add procedure.
void addItem(const AddKind& k)
{
    const QString label = S(k.label);
    DesignTree* tree = app().tree;
    TreeNode* selected = tree ? tree->selected() : nullptr;
    if (!selected) {
        LogError(QStringLiteral("91"), QStringLiteral("No item is selected"), QStringLiteral("Plenara"), modMain, label);
        return;
    }
    TreeNode* parent = findParent(k, selected);
    if (!parent || !SaveActiveEditorFirst(QStringLiteral("Nothing was added.")))
        return;
    TreeNode* node = nullptr;
    QString reason;
    const bool ok = Trap(modMain, label, false, [&] {
        QString text = DefaultName(S(k.tag));
        Transaction tx(app().JobDB);
        const QString key = QStringLiteral("n%1").arg(NextNodeID());
        if (text.isEmpty())
            text = S(k.placeholder) + key;
        writeNewRow(parent->key(), key, S(k.tag), text);
        tx.commit();
        node = addTreeNode(k, parent, key, text);
        return true;
    }, [&] { reason = failureText(DbFile::Job); });
    if (!ok) {
        failed(reason);
        return;
    }
    tree->setExpanded(parent, true);
    tree->select(node);
    if (k.sortParent)
        tree->setSorted(parent, true);
    KeepInOrder(parent);
    OpenNode(node);
}

bool refusedForRemoval(const TreeNode* node)
{
    static const QStringList tags = {QStringLiteral("block"), QStringLiteral("cfm"),   QStringLiteral("ivd"),
                                     QStringLiteral("vent"),  QStringLiteral("duct"),  QStringLiteral("inf"),
                                     QStringLiteral("setup"), QStringLiteral("load"),  QStringLiteral("custinfo")};
    return !node->parent() || tags.contains(node->tag());
}

} // namespace

QString DefaultName(const QString& listTable)
{
    // The table name comes from the fixed list of name lists only.
    if (!NameListTables().contains(listTable))
        return {};
    const QVariant v = app().NamesDB.scalar(
        QStringLiteral("SELECT Name FROM %1 ORDER BY roworder LIMIT 1").arg(quoteId(listTable)));
    return v.isNull() ? QString() : v.toString();
}

void AddTrunk() { addItem(kTrunk); }
void AddRunout() { addItem(kRunout); }
void AddWindow() { addItem(kWindow); }
void AddRunoutftg() { addItem(kRunoutftg); }
void AddReturnTrunk() { addItem(kReturnTrunk); }
void AddReturnRout() { addItem(kReturnRout); }
void AddFloor() { addItem(kFloor); }

void AddZone()
{
    const QString label = S(kZone.label);
    DesignTree* tree = app().tree;
    TreeNode* selected = tree ? tree->selected() : nullptr;
    if (!selected) {
        LogError(QStringLiteral("91"), QStringLiteral("No item is selected"), QStringLiteral("Plenara"), modMain, label);
        return;
    }
    TreeNode* system = findParent(kZone, selected);
    if (!system)
        return;
    bool hasTrunk = false;
    for (const TreeNode* c : system->children())
        hasTrunk = hasTrunk || c->tag() == QLatin1String("trunk");
    if (hasTrunk && Ask(QStringLiteral("This system already has rooms. If you proceed, they will be moved to this "
                                       "zone. Continue?"),
                        Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    if (!SaveActiveEditorFirst(QStringLiteral("No zone was added.")))
        return;

    struct Move {
        TreeNode* source;
        std::vector<CopyStep> steps;
    };
    TreeNode* zone = nullptr;
    QString reason;
    const bool ok = Trap(modMain, label, false, [&] {
        QString text = DefaultName(S(kZone.tag));
        std::vector<Move> moves;
        Transaction tx(app().JobDB);
        const QString key = QStringLiteral("n%1").arg(NextNodeID());
        if (text.isEmpty())
            text = S(kZone.placeholder) + key;
        writeNewRow(system->key(), key, S(kZone.tag), text);
        // The supply trunks right under the system move into the zone, in row order.
        const auto rows = app().JobDB.rows(
            QStringLiteral("SELECT Node FROM nodes WHERE Job='working' AND Tag='trunk' AND Parent=? ORDER BY rowid"),
            {KeyNumber(system->key())});
        for (const Row& r : rows) {
            TreeNode* trunk = tree->find(QStringLiteral("n") + r.value(0).toString());
            if (trunk && trunk->parent() == system)
                moves.push_back({trunk, MoveRows(trunk, key)});
        }
        tx.commit();
        zone = addTreeNode(kZone, system, key, text);
        KeepInOrder(system);
        tree->setExpanded(system, true);
        tree->select(zone);
        for (const Move& m : moves)
            MoveTreeNodes(m.steps, m.source, zone);
        return true;
    }, [&] { reason = failureText(DbFile::Job); });
    if (!ok) {
        failed(reason);
        return;
    }
    tree->setExpanded(zone, true);
    // The zone has no page; a moved trunk's page would keep a key that is gone.
    ShowPageAfterTreeChange(zone, system);
}

void RemoveItem()
{
    TrapVoid(modMain, QStringLiteral("RemoveItem()"), [] {
        DesignTree* tree = app().tree;
        TreeNode* node = tree ? tree->selected() : nullptr;
        if (!node)
            throw PlenaraError(91, QStringLiteral("No item is selected"));
        if (refusedForRemoval(node)) {
            Message(QStringLiteral("You can't remove this item."), Icon::Exclamation);
            return;
        }
        const QString text = ToldName(node->text());
        if (Ask(QStringLiteral("Are you sure you want to remove ") + text + QStringLiteral("?\r\nThis will remove any items under ") +
                    text + QStringLiteral("!"),
                Buttons::YesNo, Icon::Question) != Answer::Yes)
            return;
        // What the page on screen holds is in its row before any row goes; after the
        // change only the reloaded page writes.
        if (!SaveActiveEditorFirst(QStringLiteral("The item was not removed.")))
            return;
        FlagGuard removing(treeState().RemovingItem);
        // The rows go first, with the junctions of a return trunk that loses a return
        // runout, in one transaction; only then the tree and the page, which so shows
        // the rows as they now stand.
        QString reason;
        const bool removed = Trap(modMain, QStringLiteral("RemoveItem()"), false, [node] {
            Transaction tx(app().JobDB);
            DeleteNodeRows(node);
            RecomputeReturnJunctions(node, node->parent());
            tx.commit();
            return true;
        }, [&] { reason = failureText(DbFile::Job); });
        if (!removed) {
            Message(QStringLiteral("The item could not be removed. ") + reason + QStringLiteral(" Nothing was changed."),
                    Icon::Exclamation);
            return;
        }
        if (node->tag() == QLatin1String("system")) {
            tree->remove(node);
            if (EditorHost* host = app().editors)
                if (Editor* cust = host->editor(QStringLiteral("frmCustInfo")))
                    host->showEditor(cust);
            tree->select(tree->find(QStringLiteral("custinfo")));
        } else {
            TreeNode* parent = node->parent();
            tree->remove(node);
            tree->select(parent);
            // Nothing removed is left to be written back: the page loads and writes
            // its row as any page does.
            treeState().RemovingItem = false;
            ShowPageAfterTreeChange(parent);
        }
        tree->setTopSorted(true);
        SortHouse();
    });
}

} // namespace plenara
