#pragma once
// The busy cursor of the running program: the application's override cursor.
#include "core/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace plenara {

class OverrideBusyCursor : public BusyCursor {
public:
    void show() override { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    void restore() override { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace plenara
