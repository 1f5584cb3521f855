#pragma once
// Frames of the node editors. They keep the editor contract (keys, rows, flags)
// until the real editors replace them.
#include "EditorArea.h"

#include <QLineEdit>

namespace plenara {

// frmSystem, frmTrunk, frmRunout, frmreturntnk, frmReturnRout.
class NodeEditorPage : public EditorPage {
    Q_OBJECT
public:
    explicit NodeEditorPage(const QString& formName, QWidget* parent = nullptr);
    void LoadNode(QString& key) override;
    // Marks the node's working row as saved by its editor (adding it when missing).
    void SaveNode() override;
    QString txtID() const override;

private:
    bool isDuctEditor() const;
    QLineEdit* m_id;
};

} // namespace plenara
