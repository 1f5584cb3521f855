#pragma once
// Opening a node in its editor, and the expanded state of the nodes kept in their
// rows. Only mouse presses and commands open a node; moving the selection with the
// keyboard opens nothing.
#include <QString>

namespace plenara {

class DesignTree;
class Editor;
class TreeNode;

// The editor form of a tag ("frmTrunk" for "trunk"), the empty text when the kind
// has no editor.
QString EditorForTag(const QString& tag);

// Saves the editor on screen and opens the node in the editor of its tag. A node
// whose kind has no editor leaves the previous editor on screen. Failures of the
// editors pass to the caller; the flags and the cursor are restored all the same.
// When the page on screen cannot write what it holds, nothing opens: the user is
// told why (SaveActiveEditorFirst), the page keeps what was typed, the tree's
// selection goes back to the node it shows, and false comes back.
bool NodeClick(TreeNode* node);

// A command that reads, changes or replaces the job's rows calls this first, once
// its question is answered and its refusals are passed: the page on screen writes
// what it holds (a name or room typed, the customer's boxes) into its row. When
// that write fails the user is told why, followed by notDone ("The item was not
// removed."), and false comes back: the command must not run, and the page keeps
// what was typed. Nothing is written while SuppressEvents is set.
bool SaveActiveEditorFirst(const QString& notDone);

// Brings an editor to the front over the editor area; nothing for nullptr.
void ShowForm(Editor* editor);

// The tree's expand and collapse events: writes Expanded (1 or 0) into the node's
// working row; a top-level node collapsed by the user opens again at once.
void TreeNodeExpanded(TreeNode* node, bool expanded);
// Connects the tree's user expand and collapse to TreeNodeExpanded.
void ConnectExpandWrites(DesignTree* tree);

// "Expand all" and "Collapse all": the selected node and its direct children.
void ExpandSubNodes();
void CollapseSubNodes();

} // namespace plenara
