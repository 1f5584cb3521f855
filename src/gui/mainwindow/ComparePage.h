#pragma once
// The information page: shown for the job's root and the load program's nodes.
#include "gui/common/EditorPage.h"

class QLabel;

namespace plenara {

class frmCompare : public EditorPage {
    Q_OBJECT
public:
    explicit frmCompare(QWidget* parent = nullptr);
    // "Version 17.1, revision 0".
    static QString versionLine();
    QString shownVersion() const;

protected:
    // Key presses here reach no command.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QLabel* m_version;
};

} // namespace plenara
