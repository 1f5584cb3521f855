#pragma once
// A page of a node editor (the system and the four duct editors): the page base
// with the node's status line and the hand-over of the user's entries.
//
// Every key, paste and calculator commit in an input box goes to the editor at
// once. When the editor refuses one, the box, its field and every row the edit
// changed go back to the value in effect when the edit of that box began: that
// value is handed to the box's handler again, so that all that follows from it is
// computed again. The refusal ends the edit: the box shows the kept value at once,
// selected, so that box and line never disagree, and the rest of a refused typed
// number is not taken (CalcBox::refuseEdit). The status line tells what was not
// taken and what is kept; a rule with a bound also gets its one message, shown
// after the box shows the kept value.
//
// A name, room or load-program system typed whose write failed stays on the page
// and waits (NodeEditor::pending): the line says so while it waits, and the page
// tries the write again every RetryMs while it is on screen, until it is written.
#include "EditorPage.h"
#include "editors/NodeEditor.h"

#include <functional>
#include <vector>

class QComboBox;
class QTimer;

namespace plenara {

class CalcBox;
class StatusLine;

class NodeEditorPage : public EditorPage {
    Q_OBJECT
public:
    // What the line says of a key or paste the box does not take.
    static QString RejectedText();

    // Two lines under the page's title: the node's notices and what the user was told.
    StatusLine* statusLine() const { return m_line; }

    QString saveFailure() const override { return m_nodeEditor.saveFailure(); }
    // A name, room or load-program system typed whose write failed, not in the row.
    bool hasUnsavedEdits() const override { return m_nodeEditor.hasUnwrittenEntries(); }
    void pageLeft() override { m_nodeEditor.putBackTreeName(); }

protected:
    NodeEditorPage(NodeEditor& editor, const QString& formName, QWidget* parent);

    // The user's entries in box go to change (a calculator commit to commit, when
    // given); value gives the editor's field behind the box.
    void connectInput(CalcBox* box, std::function<QString()> value, std::function<void(const QString&)> change,
                      std::function<void(const QString&)> commit = {});
    // A box shows its field again unless the user is editing it.
    static void showValue(CalcBox* box, const QString& value);
    // Runs an entry outside the input boxes (a list's text, a tick), as a key: a
    // refusal is told with the text the box keeps, a typed text that could not be
    // written as kept.
    void enterOther(const std::function<void()>& entry, const std::function<QString()>& kept);
    // The name box's typing and picks go to the editor, except while the page
    // itself fills the box (refreshing).
    void connectName(QComboBox* box, std::function<bool()> refreshing);
    // What the node's state calls for (an unknown material), before what was told.
    void setNotice(const QString& text);
    // Another node is about to be shown: every edit ends and what was told goes.
    void nodeShown();
    // The line and the retry follow the editor's pending text; called once the
    // editor is built.
    void watchPending();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Told { Nothing, Refusal, Rejected };
    void tell(const QString& text, Told kind, CalcBox* box);
    void showLine();
    // The editor's pending text began or ended: the line and the retry follow.
    void pendingTurned();
    void retry();
    // A box's entry: a key (short wait for another program) or a calculator commit.
    std::optional<NodeEditor::Refusal> run(bool key, const std::function<void()>& entry);
    void refused(CalcBox* box, const std::function<QString()>& value,
                 const std::function<void(const QString&)>& handler, const NodeEditor::Refusal& r, bool key);

    NodeEditor& m_nodeEditor;
    StatusLine* m_line;
    std::vector<CalcBox*> m_boxes;
    QString m_notice;
    QString m_told;
    Told m_toldKind = Told::Nothing;
    CalcBox* m_toldBy = nullptr;
    QTimer* m_retry;
};

} // namespace plenara
