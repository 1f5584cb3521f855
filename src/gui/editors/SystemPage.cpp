/*
 * Builds the system page's widgets and keeps them in step with the SystemEditor it owns. The
 * constructor creates the two drop-downs, fourteen calculator boxes (fpDS3 3 to 16), each reading
 * its editor value and handing edits to fpDS3_Change, and eight read-only result boxes. It then
 * lays these out and registers refresh() as the editor's change listener. refresh() copies every
 * editor value back onto the widgets, and m_refreshing keeps the combo handlers from treating
 * those writes as user input. LoadNode, SaveNode and PopNames hand straight on to the editor.
 */
#include "SystemPage.h"
#include "DropDown.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace plenara {

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The widest number a system box shows: a five-digit airflow with decimals, or a
// pressure to the ten-thousandth.
const QString widestNumber = QStringLiteral("00000.000");

QLabel* unit(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// The box is named fptduct<index> and sized for widestNumber. Setting its maximum width to its
// minimum fixes that width until setText widens it.
QLineEdit* resultBox(int index, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QStringLiteral("fptduct%1").arg(index));
    b->setReadOnly(true);
    b->setAlignment(Qt::AlignRight);
    ReserveText(b, widestNumber);
    b->setMaximumWidth(b->minimumWidth());
    return b;
}

// The text is replaced only when it differs. The width is the larger of the reserved and the
// needed width, set as both minimum and maximum: a short result such as "12.5" keeps the
// "00000.000" width.
void setText(QLineEdit* e, const QString& text)
{
    if (e->text() != text)
        e->setText(text);
    // A result longer than the widest reserved (an ASP to the ten-billionth, typed
    // losses with ten decimals) widens its box rather than being cut.
    const int width = std::max(WidthForText(e, widestNumber), WidthForText(e, text));
    if (e->minimumWidth() != width || e->maximumWidth() != width) {
        e->setMinimumWidth(width);
        e->setMaximumWidth(width);
    }
}

} // namespace

SystemPage::SystemPage(QWidget* parent)
    : NodeEditorPage(m_logic, QStringLiteral("frmSystem"), parent), m_name(new DropDown(this, true)),
      m_loadSystem(new DropDown(this, true)), m_linkNotice(new QLabel(this))
{
    m_name->setObjectName(QStringLiteral("cmbName"));
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setMinimumWidth(260);
    m_loadSystem->setObjectName(QStringLiteral("cmbduct0"));
    m_loadSystem->setInsertPolicy(QComboBox::NoInsert);
    m_loadSystem->setMinimumWidth(260);
    for (int i = 0; i < 8; ++i)
        m_results[size_t(i)] = resultBox(i, this);
    // Only indexes 3 to 16 get a box, so slots 0 to 2 of m_boxes stay null and fpDS3() never hands
    // them out. Each lambda captures k by value, so every box reads and changes its own fpDS3
    // entry.
    for (int k = 3; k <= 16; ++k) {
        auto* b = new CalcBox(this);
        b->setObjectName(QStringLiteral("fpDS3_%1").arg(k));
        ReserveText(b->lineEdit(), widestNumber);
        // The widest the box may grow is the reserved editor width plus its calculator button.
        b->setMaximumWidth(b->lineEdit()->minimumWidth() + b->button()->sizeHint().width());
        connectInput(
            b, [this, k] { return m_logic.fpDS3[size_t(k)]; },
            [this, k](const QString& t) { m_logic.fpDS3_Change(k, t); });
        m_boxes[size_t(k)] = b;
    }

    auto* page = new QVBoxLayout(this);
    page->setSpacing(6);
    auto* title = heading(QStringLiteral("System"), this);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    page->addWidget(title);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    top->addWidget(m_name, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Select System"), this), 1, 0);
    top->addWidget(m_loadSystem, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Design CFM"), this), 1, 2, Qt::AlignRight);
    top->addWidget(fptduct(5), 1, 3);
    top->addWidget(unit(QStringLiteral("CFM"), this), 1, 4);
    // Under the load system: that the job is linked to no load job, whole.
    m_linkNotice->setObjectName(QStringLiteral("linkNotice"));
    m_linkNotice->setWordWrap(true);
    m_linkNotice->hide();
    top->addWidget(m_linkNotice, 2, 1, 1, 5);
    top->setColumnStretch(5, 1);
    page->addLayout(top);
    page->addWidget(statusLine());

    page->addWidget(heading(QStringLiteral("Manufacturer's Blower Data:"), this));
    auto* blower = new QGridLayout;
    blower->addWidget(new QLabel(QStringLiteral("External static pressure (ESP)"), this), 0, 0);
    blower->addWidget(fpDS3(3), 0, 1);
    blower->addWidget(unit(QStringLiteral("in. w.c."), this), 0, 2);
    blower->addWidget(new QLabel(QStringLiteral("CFM"), this), 0, 3, Qt::AlignRight);
    blower->addWidget(fpDS3(4), 0, 4);
    blower->addWidget(unit(QStringLiteral("CFM"), this), 0, 5);
    blower->setColumnStretch(6, 1);
    page->addLayout(blower);

    page->addWidget(heading(QStringLiteral("Component Pressure Losses (CPL):"), this));
    auto* losses = new QGridLayout;
    losses->setVerticalSpacing(3);
    // The twelve losses (k = 5 to 16) go into two columns of six. For example, i = 7 gives k = 12
    // at row 1, column 4. Column 3 is a fixed 24-pixel gap, and column 7 takes the spare width so
    // the pairs stay packed to the left.
    for (int i = 0; i < 12; ++i) {
        const int k = 5 + i;
        const int col = i < 6 ? 0 : 4;
        const int row = i % 6;
        losses->addWidget(new QLabel(QString::fromLatin1(SystemEditor::LossCaptions[size_t(i)]), this), row, col);
        losses->addWidget(fpDS3(k), row, col + 1);
        losses->addWidget(unit(QStringLiteral("in. w.c."), this), row, col + 2);
    }
    losses->setColumnMinimumWidth(3, 24);
    losses->setColumnStretch(7, 1);
    page->addLayout(losses);

    auto* bottom = new QHBoxLayout;
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    // The CPL line takes row 0. Each entry of lines below then takes two rows (a heading spanning
    // three columns, then formula, result and unit), so r ends at 7.
    int r = 0;
    left->addWidget(new QLabel(QStringLiteral("Total component losses (CPL)"), this), r, 0);
    left->addWidget(fptduct(0), r, 1);
    left->addWidget(unit(QStringLiteral("in. w.c."), this), r++, 2);
    const struct {
        const char* head;
        const char* formula;
        int box;
        const char* unit;
    } lines[] = {{"Available Static Pressure (ASP):", "ASP = ESP - CPL =", 2, "in. w.c."},
                 {"Total Effective Length (TEL):", "TEL = Supply Side TEL + Returns Side TEL =", 1, "ft"},
                 {"Friction Rate Design Value (FR):", "FR = ASP x 100 / TEL =", 3, "in. w.c./100 ft"}};
    for (const auto& l : lines) {
        left->addWidget(heading(QString::fromLatin1(l.head), this), r++, 0, 1, 3);
        left->addWidget(new QLabel(QString::fromLatin1(l.formula), this), r, 0);
        left->addWidget(fptduct(l.box), r, 1);
        left->addWidget(unit(QString::fromLatin1(l.unit), this), r++, 2);
    }
    bottom->addLayout(left);
    bottom->addSpacing(30);
    auto* right = new QGridLayout;
    right->setVerticalSpacing(3);
    right->addWidget(heading(QStringLiteral("Installed Runout  CFM"), this), 0, 0, 1, 3);
    // These are the result boxes 4, 6 and 7 for supply, return and whole-system installed airflow.
    const std::pair<const char*, int> installed[] = {{"Supply Side", 4}, {"Return Side", 6}, {"Installed System CFM", 7}};
    int rr = 1;
    for (const auto& [caption, box] : installed) {
        right->addWidget(new QLabel(QString::fromLatin1(caption), this), rr, 0);
        right->addWidget(fptduct(box), rr, 1);
        right->addWidget(unit(QStringLiteral("CFM"), this), rr++, 2);
    }
    right->setRowStretch(rr, 1);
    bottom->addLayout(right);
    bottom->addStretch(1);
    page->addLayout(bottom);
    page->addStretch(1);

    connectName(m_name, [this] { return m_refreshing; });
    // Both load-system handlers go through enterOther with this reader of the editor's current
    // loadSystem value.
    const auto keptSystem = [this] { return m_logic.loadSystem; };
    connect(m_loadSystem, &QComboBox::activated, this, [this, keptSystem](int i) {
        enterOther([&] { m_logic.cmbduct_Click(m_loadSystem->itemText(i)); }, keptSystem);
    });
    // Typed text reaches the editor only outside refresh(). Refilling the combo there must not
    // count as the user typing.
    connect(m_loadSystem, &QComboBox::editTextChanged, this, [this, keptSystem](const QString& t) {
        if (!m_refreshing)
            enterOther([&] { m_logic.setLoadSystemText(t); }, keptSystem);
    });
    // The listener is set before the first refresh(), so any change the editor reports from now on
    // redraws the page.
    m_logic.setChangeListener([this] { refresh(); });
    watchPending();
    m_logic.setStatusListener([this](const QString& t) { emit statusMessage(t, 0); });
    refresh();
}

CalcBox* SystemPage::fpDS3(int index) const
{
    // The index is checked before the array is read. For example, fpDS3(2) or fpDS3(17) gives
    // nullptr instead of an empty slot or an out-of-range read.
    return index >= 3 && index <= 16 ? m_boxes[size_t(index)] : nullptr;
}

void SystemPage::refresh()
{
    // A change reported while the page is already redrawing is dropped rather than starting a
    // nested refresh.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Signals are blocked while the combo is refilled. The list is cleared and refilled only when
    // its items differ from the editor's, and the edit text is set only when it differs, so an
    // unchanged combo is left alone.
    auto fillCombo = [](QComboBox* c, const QStringList& items, const QString& text) {
        const QSignalBlocker block(c);
        QStringList now;
        for (int i = 0; i < c->count(); ++i)
            now << c->itemText(i);
        if (now != items) {
            c->clear();
            c->addItems(items);
        }
        if (c->currentText() != text)
            c->setEditText(text);
    };
    fillCombo(m_name, m_logic.names(), m_logic.name());
    fillCombo(m_loadSystem, m_logic.loadSystems, m_logic.loadSystem);
    for (int k = 3; k <= 16; ++k)
        showValue(m_boxes[size_t(k)], m_logic.fpDS3[size_t(k)]);
    for (int i = 0; i < 8; ++i)
        setText(m_results[size_t(i)], m_logic.fptduct[size_t(i)]);
    // Only non-empty notices are kept, joined one per line, in the order load, unreadable, sums,
    // friction.
    QStringList notices;
    for (const QString& n :
         {m_logic.loadNotice(), m_logic.unreadableNotice(), m_logic.sumsNotice(), m_logic.frictionNotice()})
        if (!n.isEmpty())
            notices << n;
    setNotice(notices.join(QLatin1Char('\n')));
    if (m_linkNotice->text() != m_logic.linkNotice())
        m_linkNotice->setText(m_logic.linkNotice());
    // The link label is shown only while the editor has a link notice.
    m_linkNotice->setVisible(!m_logic.linkNotice().isEmpty());
    m_refreshing = false;
}

void SystemPage::LoadNode(QString& key)
{
    nodeShown();
    m_logic.LoadNode(key);
}

void SystemPage::SaveNode()
{
    m_logic.SaveNode();
}

void SystemPage::PopNames()
{
    m_logic.PopNames();
}

} // namespace plenara
