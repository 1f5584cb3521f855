/*
 * Carries out the tree's Cut, Copy and Paste, and the copy or move that a paste or drop runs. A
 * paste checks CanPaste, has the open page write its row, then runs the command. Inside one
 * job-database transaction, CopySubtree or MoveRows writes the rows and returns a plan of CopyStep
 * entries. Only after the commit does AddCopiedNodes or MoveTreeNodes rebuild the tree from that
 * plan. WatchClipboard clears the clipboard and drop keys in treeState() whenever their node
 * leaves the tree.
 */
#include "TreeClipboard.h"
#include "core/DesignTree.h"
#include "MainHooks.h"
#include "NodeSelection.h"
#include "TreeLookups.h"
#include "TreeState.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "sizing/Junction.h"

#include <QPointer>

namespace plenara {

namespace {

const QString modMain = QStringLiteral("modMain");

struct PastePair {
    const char* source;
    const char* destination;
};
// Where each movable kind may go; the zoned and trunk conditions are checked apart.
constexpr PastePair allowedPairs[] = {
    {"zone", "system"},      {"trunk", "system"},   {"trunk", "zone"},          {"trunk", "trunk"},
    {"runout", "trunk"},     {"window", "runout"},  {"runoutftg", "trunk"},     {"floor", "trunk"},
    {"returntnk", "system"}, {"returntnk", "returntnk"}, {"ReturnRout", "returntnk"},
};

// Linear search over allowedPairs, with case-sensitive tag matches. For example ("runout",
// "trunk") is allowed, but ("runout", "zone") is not.
bool pairAllowed(const QString& source, const QString& destination)
{
    for (const PastePair& p : allowedPairs)
        if (source == QLatin1String(p.source) && destination == QLatin1String(p.destination))
            return true;
    return false;
}

// Pre-order walk of the subtree. Each node's row is copied under a fresh "n<number>" key, and its
// step is pushed before its children. A child's parentStep therefore always indexes an earlier
// entry, which AddCopiedNodes relies on. Example: a trunk with two runouts gives steps 0 (parent
// -1), 1 (parent 0) and 2 (parent 0).
void copyRows(const TreeNode* source, const QString& parentKey, int parentStep, std::vector<CopyStep>& steps)
{
    const QString newKey = QStringLiteral("n%1").arg(NextNodeID());
    CopyNodeRecord(source->key(), newKey, parentKey);
    steps.push_back({source, newKey, parentStep});
    const int self = int(steps.size()) - 1;
    for (const TreeNode* child : source->children())
        copyRows(child, newKey, self, steps);
}

// These two refusals are raised as errors rather than returned, so that attempt logs them and
// shows them like any other failure.
void checkCopyAllowed(const TreeNode* source, const TreeNode* destination)
{
    if (!source || !destination)
        throw PlenaraError(91, QStringLiteral("The item to copy or its destination is missing"));
    if (IsInSubtree(destination, source))
        throw PlenaraError(5, QStringLiteral("An item cannot be copied into itself"));
}

// What a copy or move that failed says, while the failure is being handled: what
// failed and that nothing changed; for a failure of the job database also why and
// what to do, in the words of every other write. A refusal of another kind (an
// item copied into itself, an item that is gone) says no more.
QString failureWords(const QString& what)
{
    // Must run while an exception is being handled, as it is when attempt's failure handler calls
    // it. The bare throw rethrows that exception only to classify it.
    QString text = what + QStringLiteral(" Nothing was changed.");
    try {
        throw;
    } catch (const std::exception& e) {
        // Only a job-database failure adds the shared explanation. Any other std::exception, or a
        // non-standard throw, leaves the text as it is.
        if (DbFailureOf(e) != DbFailure::None)
            text += QLatin1Char(' ') + failureText(DbFile::Job);
    } catch (...) {
    }
    return text;
}

// Runs a command body that changes rows and tree; a failure is logged under the
// label and said once, and the command leaves everything as it was.
template <class F>
bool attempt(const QString& label, const QString& what, F&& body)
{
    // Filled by the failure handler, so the message is shown once, after Trap has returned.
    QString text;
    const bool ok = Trap(
        modMain, label, false,
        [&] {
            body();
            return true;
        },
        [&] { text = failureWords(what); });
    if (!ok)
        Message(text, Icon::Exclamation);
    return ok;
}

// A key names the removed subtree when it is the removed node's own key or the key of any node
// found by walking from it. An empty key never matches.
bool refersToSubtree(const QString& key, TreeNode* removed)
{
    if (key.isEmpty())
        return false;
    const TreeNode* n = removed->key() == key ? removed : nullptr;
    if (!n) {
        DesignTree::walk(removed, [&](TreeNode* x) {
            if (x->key() == key)
                n = x;
        });
    }
    return n != nullptr;
}

} // namespace

void CutNode()
{
    // Only the key and the mode are stored; the node itself is found again at paste time, so a
    // node removed in between is simply not found.
    TreeNode* node = app().tree ? app().tree->selected() : nullptr;
    if (node && IsMovableTag(node->tag())) {
        treeState().ClipboardKey = node->key();
        treeState().ClipboardMode = QStringLiteral("cut");
        return;
    }
    Message(QStringLiteral("Sorry, this item cannot be cut and pasted."), Icon::Exclamation);
}

void CopyNode()
{
    TreeNode* node = app().tree ? app().tree->selected() : nullptr;
    if (node && IsMovableTag(node->tag())) {
        treeState().ClipboardKey = node->key();
        treeState().ClipboardMode = QStringLiteral("copy");
        return;
    }
    Message(QStringLiteral("Sorry, this item cannot be copied and pasted."), Icon::Exclamation);
}

// Checks run in order: the node is not pasted into its own subtree, the destination lies in a
// system, then the zone and trunk conditions, then allowedPairs. Example: a zone dropped on a
// system that has a trunk and a zone passes the first zone check (zoned is true), matches the
// pair, then fails on hasTrunk and gets the generic message.
bool CanPaste(const TreeNode* source, const TreeNode* destination, QString& message)
{
    if (!source || !destination)
        return false;
    // Copying a node into its own subtree would meet its own copies again.
    if (IsInSubtree(destination, source)) {
        message = QStringLiteral("Sorry, an item cannot be pasted onto itself or onto an item under it.");
        return false;
    }
    const TreeNode* system = destination;
    // The walk up to the system is capped at MaxWalkSteps, so a broken parent chain ends the loop.
    int steps = 0;
    while (system && system->tag() != QLatin1String("system") && ++steps < MaxWalkSteps)
        system = system->parent();
    if (!system || system->tag() != QLatin1String("system")) {
        message = QStringLiteral("Items can only be pasted in a system.");
        return false;
    }
    // Both flags look only at the system's direct children.
    bool hasTrunk = false, zoned = false;
    for (const TreeNode* c : system->children()) {
        hasTrunk = hasTrunk || c->tag() == QLatin1String("trunk");
        zoned = zoned || c->tag() == QLatin1String("zone");
    }
    const QString& s = source->tag();
    const QString& d = destination->tag();
    if (s == QLatin1String("zone") && d == QLatin1String("system") && hasTrunk && !zoned) {
        message = QStringLiteral("Convert the destination system into a zoned system before pasting a zone.");
        return false;
    }
    if (s == QLatin1String("trunk") && d == QLatin1String("system") && zoned) {
        message = QStringLiteral(
            "Rooms cannot be pasted directly into the system on a zoned system. Paste into a zone instead.");
        return false;
    }
    bool allowed = pairAllowed(s, d);
    if (allowed && s == QLatin1String("zone"))
        allowed = !hasTrunk;
    // A trunk under anything other than a zone (a system or another trunk) is refused in a zoned
    // system. Trunks there may only go under a zone.
    if (allowed && s == QLatin1String("trunk") && d != QLatin1String("zone"))
        allowed = !zoned;
    if (allowed)
        return true;
    message = QStringLiteral("Sorry, that is not a valid destination for a ") + s + QStringLiteral(".");
    return false;
}

void CopyNodeRecord(const QString& node, const QString& newNode, const QString& newParent)
{
    Db& db = app().JobDB;
    const int from = KeyNumber(node);
    const int to = KeyNumber(newNode);
    // For an empty new parent, or one that strips to empty, the Parent column is copied unchanged.
    const bool keepParent = StripN(newParent).isEmpty();
    // Every column of the row as the database itself lists them, so a column added
    // by a later version is copied too; only Node and Parent take new values.
    const QStringList cols = db.columns(QStringLiteral("nodes"));
    if (cols.isEmpty())
        throw PlenaraError(err::Database, QStringLiteral("The job database has no table nodes"));
    // binds are collected in column order, then the source number is added last. This matches the
    // placeholders, which appear in the SELECT list before the one in the WHERE clause. Example:
    // columns Job, Node, Parent, Name give SELECT Job, ?, ?, Name ... AND Node=? with binds [to,
    // new parent number, from].
    QStringList target, select;
    QVariantList binds;
    for (const QString& c : cols) {
        target << quoteId(c);
        if (c.compare(QLatin1String("Node"), Qt::CaseInsensitive) == 0) {
            select << QStringLiteral("?");
            binds << to;
        } else if (!keepParent && c.compare(QLatin1String("Parent"), Qt::CaseInsensitive) == 0) {
            select << QStringLiteral("?");
            binds << KeyNumber(newParent);
        } else {
            select << quoteId(c);
        }
    }
    binds << from;
    const int added = db.exec(QStringLiteral("INSERT INTO nodes (%1) SELECT %2 FROM nodes WHERE Job='working' AND Node=?")
                                  .arg(target.join(QLatin1Char(',')), select.join(QLatin1Char(','))),
                              binds);
    // Zero rows means the source has no working row; more than one means its number is duplicated.
    // Either case raises, so the caller's transaction is not committed.
    if (added != 1)
        throw PlenaraError(err::Database, QStringLiteral("Node %1 has %2 working rows, not one").arg(from).arg(added));
}

std::vector<CopyStep> CopySubtree(const TreeNode* source, const QString& destinationKey)
{
    std::vector<CopyStep> steps;
    copyRows(source, destinationKey, -1, steps);
    return steps;
}

TreeNode* CopyTreeNode(const TreeNode* source, TreeNode* parent, const QString& newKey)
{
    DesignTree& tree = *app().tree;
    // The tree node is built from the source tree node's look, not from the copied row.
    TreeNode* node = tree.add(parent, newKey, source->text());
    tree.setImage(node, source->image());
    tree.setTag(node, source->tag());
    tree.setBold(node, source->bold());
    tree.setColor(node, source->color());
    tree.setExpanded(node, source->expanded());
    return node;
}

TreeNode* AddCopiedNodes(const std::vector<CopyStep>& steps, TreeNode* destination)
{
    // Indexed by step, so made[s.parentStep] already holds the new parent when its child is added.
    std::vector<TreeNode*> made;
    made.reserve(steps.size());
    for (const CopyStep& s : steps)
        made.push_back(CopyTreeNode(s.source, s.parentStep < 0 ? destination : made[s.parentStep], s.newKey));
    // The copy stands where a showing of its pages would put it, now.
    KeepInOrder(destination);
    if (!made.empty())
        KeepSubtreeInOrder(made.front());
    return made.empty() ? nullptr : made.front();
}

std::vector<CopyStep> MoveRows(const TreeNode* source, const QString& destinationKey)
{
    // The copy is written before the delete, so a failed copy raises before any source row is
    // deleted.
    std::vector<CopyStep> steps = CopySubtree(source, destinationKey);
    if (!DeleteNodeFromDB(source))
        throw PlenaraError(err::Database, QStringLiteral("The moved item's rows could not be deleted"));
    return steps;
}

void MoveTreeNodes(const std::vector<CopyStep>& steps, TreeNode* source, TreeNode* destination)
{
    // Removing the source fires aboutToRemove, which lets WatchClipboard drop clipboard and drop
    // keys that point into the moved subtree.
    AddCopiedNodes(steps, destination);
    app().tree->remove(source);
    // A system destination is not switched to sorted here.
    if (destination->tag() != QLatin1String("system"))
        app().tree->setSorted(destination, true);
}

void RecomputeReturnJunctions(const TreeNode* node, const TreeNode* trunk)
{
    // A runout's junction values hang on its siblings' airflows and junctions.
    if (node && trunk && node->tag() == QLatin1String("ReturnRout") && trunk->tag() == QLatin1String("returntnk"))
        RecomputeJunctions(trunk->key());
}

bool CopyNodeTo(TreeNode* source, TreeNode* destination)
{
    return attempt(QStringLiteral("CopyNodeTo()"), QStringLiteral("The item could not be copied."),
                   [&] {
                       checkCopyAllowed(source, destination);
                       // An exception before commit leaves the transaction uncommitted and the
                       // tree untouched, because AddCopiedNodes only runs after commit.
                       Transaction tx(app().JobDB);
                       const std::vector<CopyStep> steps = CopySubtree(source, destination->key());
                       // Only the destination's junctions change on a copy, because the source
                       // stays where it was.
                       RecomputeReturnJunctions(source, destination);
                       tx.commit();
                       AddCopiedNodes(steps, destination);
                   });
}

bool MoveNode(TreeNode* source, TreeNode* destination)
{
    return attempt(QStringLiteral("MoveNode()"), QStringLiteral("The item could not be moved."),
                   [&] {
                       checkCopyAllowed(source, destination);
                       // The old parent is taken before any row changes, so the return trunk that
                       // the runout leaves can still be recomputed.
                       const TreeNode* from = source->parent();
                       Transaction tx(app().JobDB);
                       const std::vector<CopyStep> steps = MoveRows(source, destination->key());
                       RecomputeReturnJunctions(source, from);
                       // A move within the same return trunk recomputes it only once.
                       if (destination != from)
                           RecomputeReturnJunctions(source, destination);
                       tx.commit();
                       MoveTreeNodes(steps, source, destination);
                   });
}

void PasteNode()
{
    AppState& a = app();
    if (treeState().ClipboardKey.isEmpty() || !a.tree)
        return;
    TreeNode* destination = a.tree->selected();
    TreeNode* source = a.tree->find(treeState().ClipboardKey);
    // Nothing selected, or the clipboard's node is gone: nothing to do.
    if (!destination || !source)
        return;
    const bool cut = treeState().ClipboardMode == QLatin1String("cut");
    // Any mode other than "cut" or "copy" pastes nothing.
    if (!cut && treeState().ClipboardMode != QLatin1String("copy"))
        return;
    QString message;
    if (!CanPaste(source, destination, message)) {
        Message(message, Icon::Exclamation);
        return;
    }
    // The page is written only after CanPaste has passed, so a refused paste leaves the editor
    // untouched.
    if (!SaveActiveEditorFirst(QStringLiteral("Nothing was pasted.")))
        return;
    if (cut) {
        if (!MoveNode(source, destination))
            return;
        // The source node no longer exists after a move, so the destination is selected and its
        // page shown.
        a.tree->select(destination);
        a.tree->setExpanded(destination, true);
        ShowPageAfterTreeChange(destination);
    } else if (CopyNodeTo(source, destination)) {
        // The selection and the page stay; the page shows the rows as they now are.
        a.tree->setExpanded(destination, true);
        ShowPageAfterTreeChange(nullptr);
    }
}

void ClearClipboard()
{
    // The drop keys are cleared together with the clipboard, so none of them can outlive a job.
    TreeState& a = treeState();
    a.ClipboardKey.clear();
    a.ClipboardMode.clear();
    a.DropSourceKey.clear();
    a.DropTargetKey.clear();
}

void WatchClipboard(DesignTree* tree)
{
    // The dynamic property marks a tree that is already connected, so repeated calls do not add
    // duplicate handlers.
    if (!tree || tree->property("plenaraClipboardWatch").toBool())
        return;
    tree->setProperty("plenaraClipboardWatch", true);
    // With the tree as the context object, these connections go away with the tree.
    QObject::connect(tree, &DesignTree::aboutToRemove, tree, [](TreeNode* node) {
        TreeState& a = treeState();
        if (refersToSubtree(a.ClipboardKey, node)) {
            a.ClipboardKey.clear();
            a.ClipboardMode.clear();
        }
        if (refersToSubtree(a.DropSourceKey, node))
            a.DropSourceKey.clear();
        if (refersToSubtree(a.DropTargetKey, node))
            a.DropTargetKey.clear();
    });
    QObject::connect(tree, &DesignTree::aboutToReset, tree, [] { ClearClipboard(); });
}

void TabletDrop(bool copy)
{
    AppState& a = app();
    if (!a.tree)
        return;
    TreeNode* source = a.tree->find(treeState().DropSourceKey);
    TreeNode* target = a.tree->find(treeState().DropTargetKey);
    // Both keys are cleared before any check, so a refused or failed drop cannot be repeated from
    // stale keys.
    treeState().DropSourceKey.clear();
    treeState().DropTargetKey.clear();
    if (!source || !target)
        return;
    QString message;
    // A refusal here shows no message.
    if (!CanPaste(source, target, message))
        return; // the drop highlighted only allowed targets; the tree changed since
    if (!SaveActiveEditorFirst(copy ? QStringLiteral("Nothing was copied.") : QStringLiteral("Nothing was moved.")))
        return;
    if (!(copy ? CopyNodeTo(source, target) : MoveNode(source, target)))
        return;
    a.tree->select(target);
    ShowPageAfterTreeChange(target);
}

} // namespace plenara
