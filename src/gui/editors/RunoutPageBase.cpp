/*
 * Builds the boxes and fields that both runout pages share. Each input box is tied to an editor
 * value it reads and a change method it calls. The room line edit passes user edits to the editor,
 * and refreshOwn() puts the editor's room and position caption back on screen. The snapshot button
 * and the CFM box forward to snapshotClicked() and cfmTyped(), which each page defines.
 */
#include "RunoutPageBase.h"
#include "BoxRefresh.h"
#include "FormRow.h"
#include "gui/common/NumberBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plenara {

RunoutPageBase::RunoutPageBase(std::unique_ptr<RunoutEditorBase> editor, const RunoutPageConfig& config,
                               QWidget* parent)
    : DuctPage(std::move(editor), config.page, parent), m_room(new QLineEdit(this)),
      m_positionLabel(new QLabel(this)), m_snapshot(new QPushButton(QStringLiteral("..."), this))
{
    RunoutEditorBase& e = runoutEditor();
    // addInput ties a named box to a getter for its display and a change method for what the user
    // types.
    m_distance = addInput(
        QStringLiteral("fpDS3(0)"), [&e] { return e.distance; }, [&e](const QString& t) { e.Distance_Change(t); });
    m_length = addInput(
        config.lengthBox, [&e] { return e.length; }, [&e](const QString& t) { e.Length_Change(t); });
    m_cfm = addInput(
        QStringLiteral("fpDS3(4)"), [&e] { return e.cfm; }, [&e](const QString& t) { e.Cfm_Change(t); });
    // After the page's own handling of the box, which these follow.
    for (auto signal : {&CalcBox::changed, &CalcBox::committed, &CalcBox::editEnded})
        connect(m_cfm, signal, this, [this] { cfmTyped(); });
    m_position = addInput(
        QStringLiteral("fpDS3(5)"), [&e] { return e.position; }, [&e](const QString& t) { e.Position_Change(t); });
    // Shown fields 1, 3 and 4 hold the TEL values that each page lists in its totals group.
    addShown(1, [&e] { return e.totalTel; });
    addShown(3, [&e] { return e.trunkRunoutTel; });
    addShown(4, [&e] { return e.ftgTel; });

    m_room->setObjectName(QStringLiteral("fpText1"));
    // textEdited fires only for user edits, so refreshOwn() can set the text without this handler
    // running again.
    connect(m_room, &QLineEdit::textEdited, this, [this, &e](const QString& t) {
        enterOther([&] { e.Room_Change(t); }, [&e] { return e.room; });
    });
    // Room for a room's name as the load calculation gives it.
    ReserveText(m_room, QStringLiteral("Master Bedroom 12"));
    m_positionLabel->setObjectName(QStringLiteral("Label1(11)"));
    WrapCaption(m_positionLabel);
    m_snapshot->setObjectName(QStringLiteral("vbtrun(0)"));
    // The fixed width fits the " ... " caption plus 12 pixels of padding.
    m_snapshot->setFixedWidth(m_snapshot->fontMetrics().horizontalAdvance(QStringLiteral(" ... ")) + 12);
    // The button is two-state, so a click reports whether it is now down or up.
    m_snapshot->setCheckable(true);
    connect(m_snapshot, &QPushButton::clicked, this, [this](bool down) { snapshotClicked(down); });
}

void RunoutPageBase::refreshOwn()
{
    SetIfDifferent(m_room, runoutEditor().room);
    m_positionLabel->setText(runoutEditor().positionCaption);
}

} // namespace plenara
