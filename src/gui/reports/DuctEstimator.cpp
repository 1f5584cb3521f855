/*
 * Builds a fixed-size dialog with five boxes: three typed inputs (supply floor area, return floor
 * area, number of returns) and two read-only results. Every change or commit in an input
 * recomputes both results through cD_Change, which reads each box's leading number. The
 * constructor fills the floor areas when the caller passes them, then computes once, so the
 * results are never stale on show. "Return" copies the two result texts into m_supply and m_return
 * and accepts, but only when the number of returns passes ReturnsInRange.
 */
#include "DuctEstimator.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "gui/common/NumberBoxes.h"
#include "reports/DuctEstimate.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace plenara {

namespace {
// A label whose font is the parent's default made bold, used for the section titles.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

frmDuctEst::frmDuctEst(std::optional<std::pair<double, double>> floorAreas, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDuctEst"));
    setWindowTitle(QStringLiteral("Plenara - Duct Surface Area Estimator"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The inputs are calculator boxes; the results are computed, never typed.
    QWidget* boxes[5];
    // Indexes 1 and 4 are plain read-only line edits; the rest are calculator boxes. m_boxes
    // always holds the line edit, so value() and cD() read text the same way for all five. boxes
    // holds the widget that goes into the grid.
    for (int i = 0; i < 5; ++i) {
        if (i == 1 || i == 4) {
            m_boxes[i] = new QLineEdit(this);
            m_boxes[i]->setReadOnly(true);
            m_boxes[i]->setAlignment(Qt::AlignRight);
            boxes[i] = m_boxes[i];
        } else {
            m_calcs[i] = new CalcBox(this);
            m_boxes[i] = m_calcs[i]->lineEdit();
            boxes[i] = m_calcs[i];
            // Both signals recompute; the index is passed on but cD_Change ignores it.
            connect(m_calcs[i], &CalcBox::changed, this, [this, i] { cD_Change(i); });
            connect(m_calcs[i], &CalcBox::committed, this, [this, i] { cD_Change(i); });
        }
        boxes[i]->setObjectName(QStringLiteral("cD(%1)").arg(i));
        boxes[i]->setMaximumWidth(130);
    }
    // The returns box takes plain decimal notation with a '.' in any locale. It starts at "1", so
    // the return result has a valid count before anything is typed.
    auto* returns = new QDoubleValidator(-900000000, 900000000, 15, m_boxes[3]);
    returns->setNotation(QDoubleValidator::StandardNotation);
    returns->setLocale(QLocale::c());
    m_boxes[3]->setValidator(returns);
    m_boxes[3]->setText(QStringLiteral("1"));

    auto* grid = new QGridLayout;
    grid->addWidget(heading(QStringLiteral("Supply:"), this), 0, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("SqFt:"), this), 1, 0);
    grid->addWidget(boxes[0], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("X 0.27 ="), this), 1, 2);
    grid->addWidget(boxes[1], 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Sq. Ft. of Supply Duct Surface Area"), this), 1, 4, 1, 2);
    grid->addWidget(heading(QStringLiteral("Return:"), this), 2, 0, 1, 6);
    grid->addWidget(new QLabel(QStringLiteral("Floor Area"), this), 3, 0);
    grid->addWidget(boxes[2], 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("X 0.05 X"), this), 3, 2);
    grid->addWidget(boxes[3], 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("# of Returns"), this), 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("="), this), 4, 2, Qt::AlignRight);
    grid->addWidget(boxes[4], 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Sq. Ft. of Return Duct Surface Area"), this), 4, 4, 1, 2);

    auto* ret = new QPushButton(QStringLiteral("Return"), this);
    ret->setObjectName(QStringLiteral("vaBtn1(4)"));
    ret->setDefault(true);
    connect(ret, &QPushButton::clicked, this, [this] { vaBtn1_Click(4); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ret);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Both floor-area boxes get the same text. The results are filled by the cD_Change(0) below,
    // not by these setText calls.
    if (floorAreas) {
        const QString area = ComputedText(StartingFloorArea(floorAreas->first, floorAreas->second));
        m_boxes[0]->setText(area);
        m_boxes[2]->setText(area);
    }
    cD_Change(0);

    // Centres the dialog on the primary screen's free area using its size hint; without a primary
    // screen it stays where Qt puts it.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
}

CalcBox* frmDuctEst::calc(int index) const
{
    // Boxes 1 and 4 have no calculator, and their slots stay nullptr from the member initialiser.
    return index >= 0 && index < 5 ? m_calcs[index] : nullptr;
}

double frmDuctEst::value(int index) const
{
    // LeadingNumber of the text, so an empty or non-numeric box feeds its result into the area
    // computation.
    return LeadingNumber(m_boxes[index]->text());
}

void frmDuctEst::cD_Change(int index)
{
    Q_UNUSED(index)
    m_boxes[1]->setText(SupplyDuctAreaText(value(0)));
    m_boxes[4]->setText(ReturnDuctAreaText(value(2), value(3)));
}

void frmDuctEst::vaBtn1_Click(int index)
{
    // Only "Return" (index 4) acts; the dialog has no other button.
    if (index != 4)
        return;
    // A count outside the range leaves the dialog open, with no area kept.
    if (!ReturnsInRange(value(3))) {
        Message(QStringLiteral("Error: number of returns must be between one and five (if there are more that five "
                               "returns, use five as the input)."),
                Icon::Exclamation);
        return;
    }
    m_supply = m_boxes[1]->text();
    m_return = m_boxes[4]->text();
    accept();
}

} // namespace plenara
