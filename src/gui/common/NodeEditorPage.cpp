#include "NodeEditorPage.h"
#include "NumberBoxes.h"
#include "StatusLine.h"
#include "core/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace plenara {

QString NodeEditorPage::RejectedText()
{
    return QStringLiteral("Only digits and one decimal point are taken here.");
}

NodeEditorPage::NodeEditorPage(NodeEditor& editor, const QString& formName, QWidget* parent)
    : EditorPage(formName, parent), m_nodeEditor(editor), m_line(new StatusLine(this)), m_retry(new QTimer(this))
{
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, &NodeEditorPage::retry);
}

void NodeEditorPage::watchPending()
{
    m_nodeEditor.setPendingListener([this] { pendingTurned(); });
}

void NodeEditorPage::pendingTurned()
{
    showLine();
    if (m_nodeEditor.pending() && isVisible())
        m_retry->start();
    else
        m_retry->stop();
}

void NodeEditorPage::retry()
{
    if (!isVisible() || !m_nodeEditor.pending()) {
        m_retry->stop();
        return;
    }
    // Not while the user answers a question or picks from a menu: the step that
    // asks goes on afterwards, and its own save writes the text.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    m_nodeEditor.writePending(KeyBusyWaitMs);
}

void NodeEditorPage::showEvent(QShowEvent* event)
{
    EditorPage::showEvent(event);
    pendingTurned();
}

void NodeEditorPage::hideEvent(QHideEvent* event)
{
    EditorPage::hideEvent(event);
    m_retry->stop();
}

void NodeEditorPage::showValue(CalcBox* box, const QString& value)
{
    if (!box->editing())
        box->setText(value);
}

void NodeEditorPage::connectInput(CalcBox* box, std::function<QString()> value,
                                  std::function<void(const QString&)> change, std::function<void(const QString&)> commit)
{
    m_boxes.push_back(box);
    auto enter = [this, box, value](std::function<void(const QString&)> handler, bool key) {
        return [this, box, value, handler, key] {
            const QString text = box->text();
            const std::optional<NodeEditor::Refusal> r = run(key, [&] { handler(text); });
            if (r) {
                refused(box, value, handler, *r, key);
                return;
            }
            if (m_toldKind == Told::Refusal)
                tell({}, Told::Nothing, nullptr); // a later entry was taken: the refusal is old news
            // A text longer than its column is taken as its number's shortest text:
            // the box shows what was taken.
            if (const QString taken = value(); taken != text)
                box->setText(taken);
        };
    };
    // A key is taken or refused at once; the calculator's commit waits out a short
    // hold as the commands do.
    connect(box, &CalcBox::changed, this, enter(change, true));
    connect(box, &CalcBox::committed, this, enter(commit ? commit : change, false));
    connect(box, &CalcBox::rejected, this, [this, box] { tell(RejectedText(), Told::Rejected, box); });
    connect(box, &CalcBox::editEnded, this, [this, box, value] {
        // A refused or half-typed text gives way to the value in effect.
        box->setText(value());
        if (m_toldKind == Told::Rejected && m_toldBy == box)
            tell({}, Told::Nothing, nullptr);
    });
}

void NodeEditorPage::refused(CalcBox* box, const std::function<QString()>& value,
                             const std::function<void(const QString&)>& handler, const NodeEditor::Refusal& r,
                             bool key)
{
    // The values taken earlier in this edit are undone by taking its first value
    // again; when that cannot be written either, what is in effect is said.
    const QString start = box->editStart();
    bool putBackFailed = false;
    if (value() != start)
        putBackFailed = run(key, [&] { handler(start); }).has_value();
    const QString now = value();
    QString kept;
    if (putBackFailed)
        kept = QStringLiteral("%1 is in effect now").arg(now.isEmpty() ? QStringLiteral("an empty box") : now);
    else if (!now.isEmpty())
        kept = QStringLiteral("the box keeps %1").arg(now);
    const QString line = NodeEditor::NotTakenLine(r.why, kept);
    tell(line, Told::Refusal, box);
    box->refuseEdit(now);
    if (!r.message.isEmpty())
        Message(r.message, Icon::Exclamation);
}

std::optional<NodeEditor::Refusal> NodeEditorPage::run(bool key, const std::function<void()>& entry)
{
    return key ? m_nodeEditor.enterKey(entry) : m_nodeEditor.enter(entry);
}

void NodeEditorPage::enterOther(const std::function<void()>& entry, const std::function<QString()>& kept)
{
    const std::optional<NodeEditor::Refusal> r = m_nodeEditor.enterKey(entry);
    if (!r) {
        // A typed text taken but not written stays in its box; the line says so
        // while it waits for its write (pendingTurned).
        if (m_toldKind == Told::Refusal)
            tell({}, Told::Nothing, nullptr);
        return;
    }
    const QString k = kept();
    tell(NodeEditor::NotTakenLine(r->why, k.isEmpty() ? QString() : QStringLiteral("the box keeps %1").arg(k)),
         Told::Refusal, nullptr);
    if (!r->message.isEmpty())
        Message(r->message, Icon::Exclamation);
}

void NodeEditorPage::connectName(QComboBox* box, std::function<bool()> refreshing)
{
    connect(box, &QComboBox::editTextChanged, this, [this, refreshing](const QString& t) {
        if (!refreshing())
            enterOther([&] { m_nodeEditor.cmbName_Change(t); }, [this] { return m_nodeEditor.name(); });
    });
}

void NodeEditorPage::setNotice(const QString& text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    showLine();
}

void NodeEditorPage::nodeShown()
{
    for (CalcBox* b : m_boxes)
        b->endEdit();
    tell({}, Told::Nothing, nullptr);
}

void NodeEditorPage::tell(const QString& text, Told kind, CalcBox* box)
{
    m_told = text;
    m_toldKind = kind;
    m_toldBy = box;
    showLine();
}

void NodeEditorPage::showLine()
{
    QStringList lines;
    for (const QString& l : {m_notice, m_nodeEditor.pendingLine(), m_told})
        if (!l.isEmpty())
            lines << l;
    m_line->setText(lines.join(QLatin1Char('\n')));
}

} // namespace plenara
