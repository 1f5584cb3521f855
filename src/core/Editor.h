#pragma once
// The editor contract. Each page of the editor area (customer, system, duct
// editors, settings, information) offers these; the core's procedures reach the
// pages only through Editor and EditorHost, so they run without any window.
#include <QString>

namespace plenara {

class Editor {
public:
    virtual ~Editor() = default;
    // "frmCustInfo", "frmSystem", "frmTrunk", "frmRunout", "frmreturntnk", "frmReturnRout",
    // "frmSetup", "frmCompare".
    virtual QString formName() const = 0;
    virtual void LoadNode(QString& key) { Q_UNUSED(key) }
    virtual void SaveNode() {}
    virtual void PopNames() {}
    // The key of the node shown; "txtID" while nothing is loaded.
    virtual QString txtID() const { return QStringLiteral("txtID"); }
    // Lays the fitting picker out again (duct editors with a picker).
    virtual void RefreshLayout() {}
    // True when the last SaveNode could not write the row (it logged and told why).
    virtual bool saveFailed() const { return false; }
    // Why the last SaveNode could not write the row, in the user's words; empty
    // when it could.
    virtual QString saveFailure() const { return {}; }
    // True while the page shows what its row does not hold yet (typed, imported).
    virtual bool hasUnsavedEdits() const { return false; }
    // The page goes off screen, written or not: a name it typed into the tree and
    // did not write goes back to the row's.
    virtual void pageLeft() {}
};

class EditorHost {
public:
    virtual ~EditorHost() = default;
    // The editor on screen, or nullptr.
    virtual Editor* activeEditor() = 0;
    // The editor of that form name, loaded on first use; nullptr for an unknown name.
    virtual Editor* editor(const QString& formName) = 0;
    // Places the editor over the editor area and brings it to the front.
    virtual void showEditor(Editor* editor) = 0;
    // Unloads and loads the six node editors again, so that each starts empty.
    virtual void reloadEditors() = 0;
    // The same for the node editors but the customer editor, so that they read the
    // fitting catalogue afresh; the customer page keeps what it shows.
    virtual void reloadNodeEditors() = 0;

    // The customer editor's job number box ("Job#:").
    virtual QString jobNumber() const = 0;
    virtual void setJobNumber(const QString& number) = 0;
    // Takes a refused number out of the box as the box's own check does: the open
    // job's row follows.
    virtual void emptyJobNumber() { setJobNumber(QString()); }
    // Brings the customer editor forward with the focus in the job number box.
    virtual void focusJobNumber() = 0;
};

} // namespace plenara
