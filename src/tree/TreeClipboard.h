#pragma once
// The design tree's Cut, Copy and Paste, the rule of where a node may be pasted or
// dropped, and the copy and move of a node with its subtree. Every copy or move is
// one transaction on the job database; the tree changes only once it committed.
#include <QString>
#include <vector>

namespace plenara {

class DesignTree;
class TreeNode;

void CutNode();
void CopyNode();
void PasteNode();

// True when source may be placed under destination; on a refusal message holds
// the reason (unchanged when a node is missing).
bool CanPaste(const TreeNode* source, const TreeNode* destination, QString& message);

// Copy the source with its subtree under the destination (new numbers, rows copied).
// False after a refusal or failure (logged and said once); then nothing changed.
bool CopyNodeTo(TreeNode* source, TreeNode* destination);
// The same, then the source and its rows go. The source is deleted only when the
// whole copy is in place.
bool MoveNode(TreeNode* source, TreeNode* destination);

// Copies one working row of nodes under a new node number and parent; an empty
// parent keeps the copied Parent. Keys or bare numbers; raises on failure.
void CopyNodeRecord(const QString& node, const QString& newNode, const QString& newParent);

// One node of a planned copy: its source, its new key and the step that holds its
// new parent (-1: the destination).
struct CopyStep {
    const TreeNode* source;
    QString newKey;
    int parentStep;
};
// Writes the rows of a copy of source (depth first, each node before its children)
// under the node keyed destinationKey. Runs inside the caller's transaction and
// raises on failure; the tree is not touched.
std::vector<CopyStep> CopySubtree(const TreeNode* source, const QString& destinationKey);
// Adds one tree node that repeats the look of source, as the last child of parent.
TreeNode* CopyTreeNode(const TreeNode* source, TreeNode* parent, const QString& newKey);
// Adds the tree nodes of a planned copy under destination; returns the top copy.
TreeNode* AddCopiedNodes(const std::vector<CopyStep>& steps, TreeNode* destination);

// Row work of a move inside the caller's transaction (copy, then delete the source's
// rows), and the tree work once the caller committed.
std::vector<CopyStep> MoveRows(const TreeNode* source, const QString& destinationKey);
void MoveTreeNodes(const std::vector<CopyStep>& steps, TreeNode* source, TreeNode* destination);

// Recomputes the junctions of trunk when node is a return runout that has just left
// or joined that return trunk; nothing otherwise. Runs inside the caller's
// transaction and raises on failure.
void RecomputeReturnJunctions(const TreeNode* node, const TreeNode* trunk);

// Empties the clipboard and the tablet drop's keys. The job procedures call it when
// a job is made, opened or started anew.
void ClearClipboard();
// Clears the clipboard (and the tablet drop's keys) whenever their node leaves the
// tree or the tree is rebuilt. Safe to call more than once for a tree.
void WatchClipboard(DesignTree* tree);

// The tablet drop's pop-up entries: copy or move the node keyed DropSourceKey onto
// the node keyed DropTargetKey, then select and open the target.
void TabletDrop(bool copy);

} // namespace plenara
