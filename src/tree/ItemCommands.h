#pragma once
// The add commands of the items bar and the remove command. Each command is one
// transaction on the job database: the row is written first and the tree node is
// added only once it is stored; a failure adds or removes nothing and says so.
// AddSystem lives with the main window's job procedures.
#include <QString>

namespace plenara {

void AddZone();
void AddTrunk();
void AddRunout();
void AddWindow();
void AddRunoutftg();
void AddReturnTrunk();
void AddReturnRout();
void AddFloor();

// Removes the selected node with its subtree after the user confirms.
void RemoveItem();

// The first Name of a name list of names.mdb by roworder, or the empty text.
QString DefaultName(const QString& listTable);

} // namespace plenara
