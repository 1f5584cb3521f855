#pragma once
// The one handler of every menu, toolbar and pop-up tool: it acts by the tool's
// name. Names it does not know (the items bar's label, the spacer) do nothing.
#include <QString>

namespace plenara {

void ActiveBar1_ToolClick(const QString& tool);

// The removal step behind the tree pop-up's Delete (index 6): refuses without a
// selection, otherwise RemoveItem.
void vaBtn1_Click(int index);

// Starts the desktop's calculator: the program named by the settings row
// (frmSetup, Calculator) when there is one, else the first known calculator on the
// PATH. Says so when there is none.
void StartCalculator();
// Starts an on-screen keyboard found on the PATH, or says there is none.
void StartOnScreenKeyboard();

} // namespace plenara
