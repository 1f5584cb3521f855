#pragma once
// Where the data lives: <root>/Z_Databases_Kestrum_DoNotDelete/Plenara-<major>, the
// root being $PLENARA_DATA_ROOT or the user's XDG data home.
#include <QString>

namespace plenara {

QString DataRoot();
QString DataFolderPath();

// Where the installed reference data is (databases and pictures): the build tree's
// share folder when the program runs from the build tree, else the install prefix's.
QString ReferenceDataDir();

} // namespace plenara
