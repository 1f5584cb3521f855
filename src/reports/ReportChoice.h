#pragma once
// What the user chose on the report form: the report kinds and the systems
// (node numbers, in the list's order).
#include <QList>

namespace plenara {

struct ReportChoice {
    bool systemSummaries = true; // design-data page per system
    bool breakdowns = true;      // breakdown per system
    QList<int> systems;
};

} // namespace plenara
