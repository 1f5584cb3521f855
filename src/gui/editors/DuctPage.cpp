/*
 * Builds the page shared by the duct editors around a FittedDuctEditor it owns. The constructor
 * loads the editor's form, then creates the title, name, material and fitting family controls. It
 * registers input boxes and read-only shown boxes, and connects the user's edits to editor calls.
 * A concrete page then calls layOut, which sets m_built and runs the first refresh; until then
 * refresh does nothing. refresh copies every value from the editor into the boxes while
 * m_refreshing is set, and the name and material handlers check that flag, so a refill is not
 * passed back as a user change.
 */
#include "DuctPage.h"
#include "BoxRefresh.h"
#include "DropDown.h"
#include "DuctPageLayout.h"
#include "FormRow.h"
#include "FittingFamilyView.h"
#include "FittingGrid.h"
#include "FittingPickerWidget.h"
#include "HotSpotPicture.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plenara {

// The base takes a reference to the editor before the pointer moves into m_editor. Moving a
// unique_ptr leaves the object where it is, so that reference still points at the owned editor.
DuctPage::DuctPage(std::unique_ptr<FittedDuctEditor> editor, const DuctPageConfig& config, QWidget* parent)
    : NodeEditorPage(*editor, editor->formName(), parent), m_editor(std::move(editor)),
      m_title(new QLabel(config.title, this)), m_name(new DropDown(this, true)), m_material(new DropDown(this, true))
{
    FittedDuctEditor& e = *m_editor;
    // Form_Load runs before FittingFamilyView is created, because the view's constructor refreshes
    // from e.family() at once.
    e.Form_Load();
    m_view = new FittingFamilyView(e.family(), this);

    QFont f = m_title->font();
    // The title is 1.3 times the font's point size and bold, e.g. 9 pt becomes 11.7 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    m_title->setFont(f);
    m_name->setObjectName(QStringLiteral("cmbName"));
    // Typed names are not added to the list; refresh fills it from the editor's names.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_material->setObjectName(QStringLiteral("cmbduct(0)"));
    m_material->setInsertPolicy(QComboBox::NoInsert);
    m_material->addItems(DuctEditor::Materials);

    // The indices passed to addShown become fpdsinput(i) names, and layOut fetches the same boxes
    // back with shown(i).
    addShown(0, [&e] { return e.family().selectedTel(); });
    m_quantity = addInput(
        e.family().member().quantityBox, [&e] { return e.family().quantity(); },
        [&e](const QString& t) { e.Quantity_Change(t); });
    addShown(2, [&e] { return e.roundSize; });
    addShown(5, [&e] { return e.velocity; });
    addShown(6, [&e] { return e.finalSize; });
    addShown(7, [&e] { return e.ductWidth; });
    m_height = addInput(
        config.heightBox, [&e] { return e.ductHeight; }, [&e](const QString& t) { e.DuctHeight_Change(t); },
        [&e](const QString& t) { e.DuctHeight_Commit(t); });

    // The user's actions go to the editor.
    connectName(m_name, [this] { return m_refreshing; });
    connect(m_material, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_refreshing)
            enterOther([&] { m_editor->cmbduct0_Change(t); }, [this] { return m_editor->material; });
    });
    // Every change the editor reports redraws the whole page from its values.
    e.setChangeListener([this] { refresh(); });
    watchPending();
    e.setStatusListener([this](const QString& t) { emit statusMessage(t, 15000); });
    connect(&e.family(), &FittingFamily::changed, this, &DuctPage::refresh);
}

DuctPage::~DuctPage() = default;

CalcBox* DuctPage::addInput(const QString& control, std::function<QString()> value,
                            std::function<void(const QString&)> change, std::function<void(const QString&)> commit)
{
    auto* box = new CalcBox(this);
    box->setObjectName(control);
    // Every box keeps room for "00000.00", whatever it shows now.
    ReserveText(box->lineEdit(), WidestDuctNumber());
    // value is copied into m_inputs before it is moved into connectInput, so refresh can still
    // call it.
    m_inputs.push_back({box, value});
    connectInput(box, std::move(value), std::move(change), std::move(commit));
    return box;
}

NumberBox* DuctPage::addShown(int index, std::function<QString()> value)
{
    auto* box = new NumberBox(this);
    box->setObjectName(QStringLiteral("fpdsinput(%1)").arg(index));
    box->setReadOnly(true);
    // The box takes focus on a click, e.g. to select its text, but not by Tab.
    box->setFocusPolicy(Qt::ClickFocus);
    ReserveText(box, WidestDuctNumber());
    m_shown.push_back({index, box, std::move(value)});
    return box;
}

NumberBox* DuctPage::shown(int index) const
{
    // This is a linear search, and the first box added with the index is returned.
    for (const Shown& s : m_shown)
        if (s.index == index)
            return s.box;
    return nullptr;
}

CalcBox* DuctPage::input(const QString& control) const
{
    // Boxes are matched by the control name that addInput gave as the object name.
    for (const Input& i : m_inputs)
        if (i.box->objectName() == control)
            return i.box;
    return nullptr;
}

QGroupBox* DuctPage::feetGroup(const QString& title, std::initializer_list<std::pair<QString, int>> rows)
{
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);
    for (const auto& [caption, index] : rows)
        form->addRow(caption, WithUnit(shown(index), QStringLiteral("ft"), this));
    return group;
}

void DuctPage::layOut(std::initializer_list<QWidget*> rightGroups, int rightStretch)
{
    // Fittings: picker across, the group list, the pictures at their drawn size,
    // and under them the quantity and TEL of the chosen fitting with the buttons.
    auto* fittings = new QGroupBox(QStringLiteral("Fittings"), this);
    auto* fl = new QGridLayout(fittings);
    fl->addWidget(m_view->picker(), 0, 0, 1, 2);
    fl->addWidget(m_view->lblType(), 1, 0, 1, 2);
    fl->addWidget(m_view->groupList(), 2, 0, 1, 2);
    fl->addWidget(m_view->fittingPicture(), 3, 0);
    fl->addWidget(m_view->groupPicture(), 3, 1);
    auto* chosen = new QGridLayout;
    chosen->addWidget(new QLabel(m_editor->family().member().quantityCaption, fittings), 0, 0);
    chosen->addWidget(m_quantity, 0, 1);
    chosen->addWidget(m_view->addButton(), 0, 3);
    chosen->addWidget(new QLabel(QStringLiteral("Selected Fitting TEL"), fittings), 1, 0);
    chosen->addWidget(shown(0), 1, 1);
    chosen->addWidget(new QLabel(QStringLiteral("ft"), fittings), 1, 2);
    chosen->addWidget(m_view->removeButton(), 1, 3);
    chosen->setColumnStretch(4, 1);
    fl->addLayout(chosen, 4, 0, 1, 2);
    // The group picture's column takes the extra width, and the pictures' row takes the extra
    // height.
    fl->setColumnStretch(1, 1);
    fl->setRowStretch(3, 1);

    auto* size = DuctSizeGroup(this, shown(2), shown(5), shown(6), m_height, shown(7));
    QList<QWidget*> right(rightGroups);
    right << size;
    LayOutDuctPage(this, m_title, m_name, fittings, right, rightStretch, m_view->grid());
    // Under the name, where it shows without scrolling whatever the page's height.
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(2, statusLine());
    // m_built is set only now, so earlier refresh calls from the editor or the family return
    // before touching boxes not yet laid out.
    m_built = true;
    refresh();
}

void DuctPage::refresh()
{
    // This is a re-entry guard: a box signal that leads to an editor change and back here returns
    // at once.
    if (m_refreshing || !m_built)
        return;
    m_refreshing = true;
    const FittedDuctEditor& e = *m_editor;
    ShowNames(m_name, e.names(), e.name());
    if (m_material->currentText() != e.material)
        m_material->setEditText(e.material);
    for (const Input& i : m_inputs)
        showValue(i.box, i.value());
    for (const Shown& s : m_shown)
        SetIfDifferent(s.box, s.value());
    refreshOwn();
    // Without a node the fitting list takes no row, and the line says why alone.
    const bool node = m_editor->hasNode();
    m_view->addButton()->setEnabled(node);
    m_view->removeButton()->setEnabled(node);
    QStringList notices;
    for (const QString& n : {m_editor->loadNotice(), m_editor->unreadableNotice(), m_editor->airflowNotice(),
                             m_editor->materialNotice(), m_editor->sizeNotice(), m_editor->widthNotice()})
        if (!n.isEmpty() && (node || notices.isEmpty()))
            notices << n;
    setNotice(notices.join(QLatin1Char('\n')));
    m_refreshing = false;
}

void DuctPage::LoadNode(QString& key)
{
    // The loaded() hook runs after the editor's load, so a page sees the new node's values. The
    // grid's columns are laid out last.
    nodeShown();
    m_editor->LoadNode(key);
    loaded();
    m_view->grid()->layoutColumns();
}

// SaveNode, PopNames, txtID and saveFailed pass straight to the editor.
void DuctPage::SaveNode()
{
    m_editor->SaveNode();
}

void DuctPage::PopNames()
{
    m_editor->PopNames();
}

QString DuctPage::txtID() const
{
    return m_editor->txtID();
}

bool DuctPage::saveFailed() const
{
    return m_editor->saveFailed();
}

void DuctPage::RefreshLayout()
{
    // RefreshLayout reaches only the picker.
    m_view->picker()->RefreshLayout();
}

} // namespace plenara
