#pragma once
// Small procedures on the design tree itself (not on the rows): a node's parent by
// key, the top ancestor of the selection and the re-sorting after a removal.
#include <QString>

namespace plenara {

class TreeNode;

// The parent's node number as text ("0" for a system); the empty text when the
// key is not in the tree, or (logged) when the node has no parent.
QString GetParentID(const QString& key);
// The parent's tree text; the empty text in the same cases.
QString GetParentName(const QString& key);
// The top ancestor of the selected node, or nullptr when nothing is selected.
TreeNode* CurRootNode();
// The node reached by following parents until one has none.
TreeNode* RootNode(TreeNode* node);
// Keeps the children of CurRootNode in alphabetical order.
void SortHouse();
// Puts a node's children in the order that showing each of them once would leave:
// the job root's systems, a system's children and the children of a node that holds
// a supply trunk, a supply runout or a return runout are kept alphabetical by text
// from now on; any other node keeps its order. The tree is in that order from the
// moment a job is shown, so that pressing a node never moves a row.
void KeepInOrder(TreeNode* node);
// The same for the node and every node below it.
void KeepSubtreeInOrder(TreeNode* node);

// zone, trunk, runout, window, runoutftg, returntnk, ReturnRout, floor.
bool IsMovableTag(const QString& tag);
// True when node is ancestor itself or lies below it.
bool IsInSubtree(const TreeNode* node, const TreeNode* ancestor);
// The nearest node at or above `from` whose tag is `tag`, or nullptr.
TreeNode* FindUp(TreeNode* from, const QString& tag);

} // namespace plenara
