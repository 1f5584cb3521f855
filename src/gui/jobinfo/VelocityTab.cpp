/*
 * Builds the Velocity Setpoints tab and carries its edits to the settings. The constructor places
 * thirteen line edits on a grid by each VelocityBoxes() entry's side, duct kind and row label,
 * adds four hidden spin boxes and the fixed noise table, and then runs resetBoxes. Each box keeps
 * two texts: m_inEffect, the text last filled or stored, and m_editStart, the text in effect when
 * the current edit began. fpDuct_Change hands typed text and the edit start to StoreVelocity, and
 * on a refusal the RefusalGuard puts back the text in effect. Notes are kept per box and shown on
 * the status line, the latest told first.
 */
#include "VelocityTab.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/Trap.h"
#include "jobinfo/SetupSettings.h"
#include "jobinfo/VelocityLimits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace plenara {

namespace {
const QString frmSetupName = QStringLiteral("frmSetup");

// Returns a label with its own bold font, centred unless another alignment is given.
QLabel* bold(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignCenter)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(align);
    return l;
}

// A boxed, centred label with a 2-pixel margin. Each cell of the noise table is one of these.
QLabel* cell(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setMargin(2);
    return l;
}

// Grid column of a box: supply trunk, supply branch, return trunk, return branch.
int columnOf(const VelocityBox& b)
{
    // Column 0 holds the row labels. Supply branch gives 1 + 0 + 1 = 2, and return trunk gives 1 +
    // 2 + 0 = 3.
    return 1 + (b.supply ? 0 : 2) + (b.trunk ? 0 : 1);
}

int rowOf(const VelocityBox& b)
{
    const QString label = QString::fromLatin1(b.rowLabel);
    if (label == QLatin1String("Target Velocity"))
        return 2;
    if (label == QLatin1String("Min. Velocity"))
        return 3;
    if (label == QLatin1String("Max.Velocity"))
        return 4;
    return 5;
}

// How the status line names a box: its row, and its column where the row has more
// than one box.
QString boxName(const VelocityBox& b)
{
    const QString row = QString::fromLatin1(b.rowLabel);
    // The runout row has a single box, so it is named alone. Other boxes read like "Min. Velocity,
    // Return Side Branch Ducts".
    if (row == QLatin1String("Default CFM per Runout"))
        return row;
    return QStringLiteral("%1, %2 Side %3 Ducts")
        .arg(row, b.supply ? QStringLiteral("Supply") : QStringLiteral("Return"),
             b.trunk ? QStringLiteral("Trunk") : QStringLiteral("Branch"));
}
} // namespace

VelocityTab::VelocityTab(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // Each side header spans two columns. Row 1 puts Trunk over odd columns and Branch over even
    // ones, which matches columnOf.
    grid->addWidget(bold(QStringLiteral("Supply Side"), this), 0, 1, 1, 2);
    grid->addWidget(bold(QStringLiteral("Return Side"), this), 0, 3, 1, 2);
    for (int c = 1; c <= 4; ++c)
        grid->addWidget(bold(QStringLiteral("%1 Ducts").arg(c % 2 ? QStringLiteral("Trunk") : QStringLiteral("Branch")),
                             this),
                        1, c);
    const QStringList rowLabels = {QStringLiteral("Target Velocity"), QStringLiteral("Min. Velocity"),
                                   QStringLiteral("Max.Velocity"), QStringLiteral("Default CFM per Runout")};
    for (int r = 0; r < rowLabels.size(); ++r)
        grid->addWidget(new QLabel(rowLabels[r], this), 2 + r, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 13; ++i) {
        // The position comes from the entry's own flags and label, not from its place in the
        // table.
        const VelocityBox& b = VelocityBoxes()[i];
        grid->addWidget(boxCell(i), rowOf(b), columnOf(b));
    }
    for (int c = 1; c <= 4; ++c)
        grid->setColumnStretch(c, 1);
    outer->addLayout(grid);
    m_line = new StatusLine(this);
    outer->addWidget(m_line);

    // The schedule numbers have boxes of their own that nobody sees.
    for (int i = 0; i < 4; ++i) {
        // The spin boxes start at 1 to 4. setValue runs before connect, so these starting values
        // reach no handler.
        auto* s = new QSpinBox(this);
        s->setObjectName(QStringLiteral("fpdsduct%1").arg(10 + i));
        s->setRange(0, 32767);
        s->setValue(i + 1);
        s->hide();
        connect(s, &QSpinBox::valueChanged, this, [this, i](int v) { fpdsduct_Change(10 + i, v); });
        m_schedules[i] = s;
    }

    outer->addSpacing(12);
    outer->addWidget(bold(QStringLiteral("Recommended Velocity for Noise Control"), this, Qt::AlignLeft));
    outer->addWidget(noiseTable());
    outer->addStretch(1);
    // Runs last because it writes into every entry of m_boxes.
    resetBoxes();
}

QWidget* VelocityTab::boxCell(int index)
{
    const VelocityBox& b = VelocityBoxes()[index];
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* box = new QLineEdit(w);
    box->setObjectName(QStringLiteral("fpDuct%1").arg(index));
    // The accessible name joins the box's option name and unit.
    box->setAccessibleName(QStringLiteral("%1 %2").arg(QString::fromLatin1(b.option), QString::fromLatin1(b.unit)));
    box->setAlignment(Qt::AlignRight);
    // The box is kept to about the width of ten zeros.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    h->addWidget(box);
    h->addWidget(new QLabel(QString::fromLatin1(b.unit), w));
    h->addStretch(1);
    m_boxes[index] = box;
    m_guards[index] = new RefusalGuard(box);
    // Only the user's typing stores; the program's own filling does not.
    connect(box, &QLineEdit::textEdited, this, [this, index](const QString& t) { fpDuct_Change(index, t); });
    // Each finished edit resyncs both texts for that box.
    connect(box, &QLineEdit::editingFinished, this, [this, index] { fpDuct_EditingFinished(index); });
    return w;
}

QWidget* VelocityTab::noiseTable()
{
    auto* w = new QWidget(this);
    auto* g = new QGridLayout(w);
    g->setSpacing(0);
    // The Component cell spans the three header rows. Each side spans four columns, split into
    // Conservative and Maximum pairs and then into Rigid and Flex.
    g->addWidget(cell(QStringLiteral("Component"), w), 0, 0, 3, 1);
    g->addWidget(cell(QStringLiteral("Supply Side (Fpm)"), w), 0, 1, 1, 4);
    g->addWidget(cell(QStringLiteral("Return Side (Fpm)"), w), 0, 5, 1, 4);
    for (int s = 0; s < 4; ++s) {
        g->addWidget(cell(s % 2 ? QStringLiteral("Maximum") : QStringLiteral("Conservative"), w), 1, 1 + 2 * s, 1, 2);
        g->addWidget(cell(QStringLiteral("Rigid"), w), 2, 1 + 2 * s);
        g->addWidget(cell(QStringLiteral("Flex"), w), 2, 2 + 2 * s);
    }
    struct Line {
        const char* component;
        const char* values[8]; // nullptr: the cell to its left spans it
    };
    const Line lines[] = {
        {"Trunck Ducts", {"700", "700", "900", "900", "600", "600", "700", "700"}},
        {"Branch Ducts", {"600", "700", "900", "900", "500", "600", "700", "700"}},
        {"Supply Outlet Face Velocity", {"Size for Throw", nullptr, "700", nullptr, "", nullptr, "", nullptr}},
        {"Return Grille Face Velocity", {"", nullptr, "", nullptr, "", nullptr, "500", nullptr}},
        {"Filter Grille Face Velocity", {"", nullptr, "", nullptr, "", nullptr, "300", nullptr}},
    };
    int row = 3;
    for (const Line& l : lines) {
        QLabel* c = cell(QString::fromLatin1(l.component), w);
        c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        g->addWidget(c, row, 0);
        for (int i = 0; i < 8; ++i) {
            if (!l.values[i])
                continue;
            // A value followed by nullptr spans two columns. "Size for Throw" at i = 0, with
            // nothing at i = 1, covers grid columns 1 and 2. The i + 1 < 8 test keeps the read
            // inside the array.
            const int span = i + 1 < 8 && !l.values[i + 1] ? 2 : 1;
            g->addWidget(cell(QString::fromLatin1(l.values[i]), w), row, 1 + i, 1, span);
        }
        ++row;
    }
    for (int c = 1; c <= 8; ++c)
        g->setColumnStretch(c, 1);
    // The component column weighs 3 against 1 for each value column.
    g->setColumnStretch(0, 3);
    return w;
}

QSpinBox* VelocityTab::fpdsduct(int index) const
{
    // Only 10 to 13 name a spin box; any other index gives nullptr.
    return index >= 10 && index <= 13 ? m_schedules[index - 10] : nullptr;
}

void VelocityTab::setNote(int index, const QString& text)
{
    m_notes[index] = text;
    // Removing and then prepending moves a box told again to the top. An empty text only removes
    // it. If box 3 is told and then box 7, the order is 7, 3, and telling 3 again gives 3, 7.
    m_toldOrder.removeAll(index);
    if (!text.isEmpty())
        m_toldOrder.prepend(index);
    showNotes();
}

void VelocityTab::showNotes()
{
    QStringList lines;
    // One line per box with a note, in told order. The line is empty when no box has a note.
    for (int i : m_toldOrder)
        lines << boxName(VelocityBoxes()[i]) + QStringLiteral(": ") + m_notes[i];
    m_line->setText(lines.join(QLatin1Char('\n')));
}

void VelocityTab::resetBoxes()
{
    for (int i = 0; i < 13; ++i) {
        // The text in effect and the edit start both become the value in use, and every note is
        // cleared.
        m_inEffect[i] = QString::number(VelocityInUse(i));
        m_editStart[i] = m_inEffect[i];
        m_boxes[i]->setText(m_inEffect[i]);
        setNote(i, {});
    }
}

void VelocityTab::PopSetup()
{
    // The guard covers m_filling during the fill, and fpdsduct_Change checks that flag, so the new
    // spin values are not written back.
    FlagGuard filling(m_filling);
    for (int i = 0; i < 13; ++i) {
        TrapVoid(frmSetupName, QStringLiteral("PopSetup()"), [&] {
            // A box whose row gives nothing stays as it is, note included.
            if (const std::optional<VelocityFill> f = FillVelocityBox(i)) {
                m_inEffect[i] = f->text;
                m_editStart[i] = f->text;
                m_boxes[i]->setText(f->text);
                setNote(i, f->note);
            }
        });
    }
    for (int box = 10; box <= 13; ++box) {
        TrapVoid(frmSetupName, QStringLiteral("PopSetup()"), [&] {
            if (const std::optional<QVariant> v = ReadSetupOption(ScheduleOption(box)))
                fpdsduct(box)->setValue(int(qBound(0.0, RoundHalfEven(LeadingNumber(*v)), 32767.0)));
        });
    }
}

void VelocityTab::fpDuct_Change(int index, const QString& text)
{
    // The edit start goes along with the text, so a refusal can fall back to the text that was in
    // effect before this edit.
    const VelocityChange c = StoreVelocity(index, text, m_editStart[index]);
    if (c.stored) {
        m_inEffect[index] = c.storedText;
        // A text longer than the row keeps is stored as its number: the box shows that.
        if (c.storedText != text)
            m_boxes[index]->setText(c.storedText);
    } else if (c.restored)
        m_inEffect[index] = m_editStart[index];
    setNote(index, c.note);
    if (!c.stored) {
        // The refused edit ends: the box shows what is in effect, as the line says.
        m_guards[index]->refuse(m_inEffect[index]);
        // The next keystroke is then judged against the text now shown.
        m_editStart[index] = m_inEffect[index];
    }
}

void VelocityTab::fpDuct_EditingFinished(int index)
{
    // A text that was not taken gives way to the value still in effect.
    if (m_boxes[index]->text() != m_inEffect[index])
        m_boxes[index]->setText(m_inEffect[index]);
    // The next edit starts from the text in effect.
    m_editStart[index] = m_inEffect[index];
}

void VelocityTab::fpdsduct_Change(int index, int value)
{
    if (m_filling)
        return;
    // The boxes are hidden, so there is nobody to tell: a failed write is logged.
    TrapVoid(frmSetupName, QStringLiteral("fpdsduct_Change(%1)").arg(index),
             [&] { StoreScheduleNumber(index, value); });
}

} // namespace plenara
