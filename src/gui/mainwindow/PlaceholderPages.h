#pragma once
// Frames of the customer editor and the node editors. They
// keep the editor contract (keys, rows, flags) until the real editors replace them.
#include "EditorArea.h"

#include <QDate>
#include <QLineEdit>

namespace plenara {

// The job number box ("Job#:"): a job number may hold neither quote character.
class JobNumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit JobNumberBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refuseQuotes();
};

// frmCustInfo.
class CustInfoPage : public EditorPage {
    Q_OBJECT
public:
    explicit CustInfoPage(QWidget* parent = nullptr);
    void LoadNode(QString& key) override;
    // Writes the working customer row (adding it when missing) with the job number.
    void SaveNode() override;
    JobNumberBox* jobNumberBox() const { return m_job; }

private:
    JobNumberBox* m_job;
    QDate m_date;
};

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
