#pragma once
// The add commands: each adds one node of its kind with its row.
namespace plenara {

// Adds a system below the root with its default return trunk and supply trunk.
// Asks first unless SuppressEvents is set; opens the system unless SuppressEvents
// or LoadingNode is set. The three rows are written whole or not at all.
void AddSystem();

class TreeNode;
// Its nodes and rows alone, without a question, a page or a message; failures pass
// on and leave neither. The new system.
TreeNode* AddSystemNodes();

} // namespace plenara
