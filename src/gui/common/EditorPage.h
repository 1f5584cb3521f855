#pragma once
// A page of the editor area: a widget that offers the editor contract. What it has
// to say in the main window's status bar goes out through statusMessage, which the
// editor area passes on.
#include "core/Editor.h"

#include <QWidget>

namespace plenara {

class EditorPage : public QWidget, public Editor {
    Q_OBJECT
public:
    explicit EditorPage(const QString& formName, QWidget* parent = nullptr);
    // How often a page tries again to write typing that waits for its write
    // (another program held the job database).
    static constexpr int RetryMs = 500;
    QString formName() const override { return m_formName; }

signals:
    // A line for the status bar, shown for timeout milliseconds (0: until the next).
    void statusMessage(const QString& text, int timeout);

private:
    QString m_formName;
};

} // namespace plenara
