/*
 * A top-level window that shows a CfmSnapshot for one runout. The grid has one row per room and
 * seven columns, and read-only boxes sit below it with the snapshot's totals. Toggle() creates the
 * window, asks the snapshot whether to open, and places and shows it. Edits in the grid and
 * results from the calculator popup go back to the snapshot, and each change the snapshot reports
 * redraws everything through refresh(). m_closing makes sure the snapshot is told of a close once
 * only, and the window closes when its runout leaves the design tree or the tree is reset.
 */
#include "SnapshotWindow.h"
#include "gui/common/NumberBoxes.h"

#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "gui/common/TopMost.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace plenara {

namespace {

QLineEdit* readOnlyBox(QWidget* parent, const QString& name, bool number)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    if (number) {
        e->setAlignment(Qt::AlignRight);
        // Number boxes are right-aligned and capped at ten digits' width plus 12 pixels.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    }
    return e;
}

QWidget* withUnit(QWidget* parent, QLineEdit* box)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
    l->addWidget(new QLabel(QStringLiteral("CFM"), w));
    // The stretch keeps the box and its unit to the left.
    l->addStretch();
    return w;
}

} // namespace

SnapshotWindow::SnapshotWindow(SnapshotKind kind, SnapshotRunout& runout, QWidget* owner)
    : QWidget(owner, Qt::Window), m_snapshot(CfmSnapshot::create(kind, runout)),
      m_grid(new QTableWidget(this)), m_reason(new QLabel(this)), m_notice(new QLabel(this)),
      m_save(new QPushButton(QStringLiteral("Save Selections"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    const SnapshotConfig& cfg = m_snapshot->config();
    setObjectName(cfg.formName);
    setWindowTitle(cfg.caption);
    // Closing deletes the window, and any QPointer holding it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid->setObjectName(QStringLiteral("vsfCFM"));
    m_grid->setColumnCount(7);
    m_grid->setHorizontalHeaderLabels(CfmSnapshot::Headers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->hide();
    for (int c : cfg.hiddenColumns)
        m_grid->setColumnHidden(c, true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The filter catches presses on the viewport before the grid handles them; see eventFilter().
    m_grid->viewport()->installEventFilter(this);
    m_save->setObjectName(QStringLiteral("vbtrun(1)"));
    m_cancel->setObjectName(QStringLiteral("vbtrun(0)"));
    m_reason->setWordWrap(true);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_notice->setWordWrap(true);
    m_notice->setObjectName(QStringLiteral("notice"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_reason);
    layout->addWidget(m_notice);
    auto* boxes = new QGridLayout;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    // The supply window has only boxes 0 and 1; refresh() skips any box left unset.
    if (kind == SnapshotKind::Supply) {
        m_boxes[1] = readOnlyBox(this, QStringLiteral("fpText2"), false);
        m_boxes[0] = readOnlyBox(this, QStringLiteral("fpText1"), true);
        boxes->addWidget(new QLabel(QStringLiteral("Room"), this), 0, 0);
        boxes->addWidget(m_boxes[1], 0, 1, 1, 2);
        boxes->addWidget(new QLabel(QStringLiteral("Installed CFM"), this), 1, 0);
        boxes->addWidget(withUnit(this, m_boxes[0]), 1, 1);
        boxes->addLayout(buttons, 1, 2);
    } else {
        m_boxes[3] = readOnlyBox(this, QStringLiteral("fpText4"), true);
        m_boxes[2] = readOnlyBox(this, QStringLiteral("fpText3"), true);
        m_boxes[1] = readOnlyBox(this, QStringLiteral("fpText2"), false);
        m_boxes[0] = readOnlyBox(this, QStringLiteral("fpText1"), true);
        boxes->addWidget(new QLabel(QStringLiteral("Total Required CFM"), this), 0, 0);
        boxes->addWidget(withUnit(this, m_boxes[3]), 0, 1);
        boxes->addWidget(new QLabel(QStringLiteral("Total System Installed CFM"), this), 0, 2);
        boxes->addWidget(withUnit(this, m_boxes[2]), 0, 3);
        boxes->addWidget(new QLabel(QStringLiteral("Rooms"), this), 1, 0);
        boxes->addWidget(m_boxes[1], 1, 1, 1, 3);
        boxes->addWidget(new QLabel(QStringLiteral("Installed CFM"), this), 2, 0);
        boxes->addWidget(withUnit(this, m_boxes[0]), 2, 1);
        boxes->addLayout(buttons, 2, 2, 1, 2);
    }
    boxes->setColumnStretch(1, 1);
    boxes->setColumnStretch(3, 1);
    layout->addLayout(boxes);

    connect(m_grid, &QTableWidget::itemChanged, this, &SnapshotWindow::itemChanged);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A successful save sets m_closing first, so closeEvent() does not also report Closed(). A
        // refused save stays open and redraws to show why.
        if (m_snapshot->SaveSelections()) {
            m_closing = true; // the button is already up
            close();
        } else {
            refresh();
        }
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    // The snapshot calls back here after each change; the destructor clears this, so it never
    // calls into a deleted window.
    m_snapshot->onChange = [this] { refresh(); };
    resize(760, 480);
}

SnapshotWindow::~SnapshotWindow()
{
    m_snapshot->onChange = nullptr;
}

void SnapshotWindow::Toggle(QPointer<SnapshotWindow>& window, SnapshotKind kind, SnapshotRunout& runout,
                            QWidget* owner, bool down)
{
    // Any open window is closed first. The pointer is cleared at once rather than when the
    // deletion runs.
    if (window) {
        window->close();
        window = nullptr;
    }
    auto* w = new SnapshotWindow(kind, runout, owner);
    // When the snapshot declines to open, m_closing set before the delete keeps closeEvent() from
    // reporting Closed(), and the caller's pointer stays null.
    if (!w->m_snapshot->ButtonClicked(down)) {
        w->m_closing = true;
        delete w;
        return;
    }
    window = w;
    runout.setSnapshotButtonDown(true);
    w->watchTree();
    w->refresh();
    // Over the main window's top-left corner, not over the whole screen.
    if (QWidget* main = owner ? owner->window() : nullptr)
        w->move(main->geometry().topLeft());
    w->show();
    SetTopMost(w, true);
}

void SnapshotWindow::CloseUnless(QPointer<SnapshotWindow>& window, const QString& key)
{
    // A key taken again by another node is another runout.
    if (window && (window->m_snapshot->runoutKey() != key || !window->m_snapshot->ownsRunout())) {
        window->close();
        window = nullptr;
    }
}

void SnapshotWindow::watchTree()
{
    DesignTree* tree = app().tree;
    if (!tree)
        return;
    // The window goes with its runout: when the runout or a node above it leaves the
    // tree (removed, or moved, which gives it new numbers) and when the whole tree
    // is rebuilt (another job, a new job, a restore). Its key may soon name another
    // node.
    connect(tree, &DesignTree::aboutToRemove, this, [this](TreeNode* node) {
        // m_closing skips windows that are already closing. The connections belong to this window
        // and end when it is deleted.
        if (!m_closing && m_snapshot->runoutWithin(node))
            close();
    });
    connect(tree, &DesignTree::aboutToReset, this, [this] {
        if (!m_closing)
            close();
    });
}

QLineEdit* SnapshotWindow::box(int index) const
{
    // The index is 1-based, after the control names: box(1) is fpText1 (m_boxes[0]), and 0 or 5
    // give null.
    return index >= 1 && index <= 4 ? m_boxes[index - 1] : nullptr;
}

void SnapshotWindow::closeEvent(QCloseEvent* event)
{
    // An open calculator popup goes first, since it belongs to this window.
    if (m_calc)
        m_calc->close();
    // Closed() reaches the snapshot only when Save or a refused Toggle has not already begun the
    // close.
    if (!m_closing) {
        m_closing = true;
        m_snapshot->Closed();
    }
    QWidget::closeEvent(event);
}

void SnapshotWindow::refresh()
{
    const CfmSnapshot& s = *m_snapshot;
    // Setting text and check states emits itemChanged; m_refreshing makes itemChanged() ignore
    // those emissions.
    m_refreshing = true;
    m_grid->setRowCount(s.roomCount());
    const QColor plain = palette().color(QPalette::Base);
    // Snapshot rows are 1-based, grid rows 0-based: room r is grid row r - 1.
    for (int r = 1; r <= s.roomCount(); ++r) {
        const QColor bg = s.highlighted(r) ? s.config().highlight : plain;
        for (int c = 0; c < 7; ++c) {
            QTableWidgetItem* item = m_grid->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r - 1, c, item);
            }
            if (c == CfmSnapshot::Include) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                // The Include column is a checkbox: the cell text "-1" means checked, and anything
                // else means unchecked.
                item->setCheckState(s.cell(r, c) == QLatin1String("-1") ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(s.cell(r, c));
                if (c != CfmSnapshot::Room)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            item->setBackground(bg);
        }
    }
    m_grid->resizeColumnsToContents();
    for (int i = 0; i < 4; ++i) {
        if (!m_boxes[i])
            continue;
        const QString& t = i == 0 ? s.fpText1 : i == 1 ? s.fpText2 : i == 2 ? s.fpText3 : s.fpText4;
        m_boxes[i]->setText(t);
        // The cursor goes to 0 so a long room list shows its start.
        m_boxes[i]->setCursorPosition(0);
    }
    m_reason->setText(s.reason());
    m_reason->setVisible(!s.reason().isEmpty());
    QStringList notices;
    // The snapshot's notice and the sums notice share one label, one per line, and the label is
    // hidden when both are empty.
    for (const QString& n : {s.notice(), s.sumsNotice()})
        if (!n.isEmpty())
            notices << n;
    m_notice->setText(notices.join(QLatin1Char('\n')));
    m_notice->setVisible(!notices.isEmpty());
    m_save->setEnabled(s.canSave());
    m_refreshing = false;
}

void SnapshotWindow::itemChanged(QTableWidgetItem* item)
{
    if (m_refreshing || !item)
        return;
    const int row = item->row() + 1;
    const int column = item->column();
    // A checkbox change reaches the snapshot as "-1" or "0", the same text refresh() reads.
    const QString text = column == CfmSnapshot::Include
        ? (item->checkState() == Qt::Checked ? QStringLiteral("-1") : QStringLiteral("0"))
        : item->text();
    m_snapshot->BeforeEdit(row, column);
    m_snapshot->AfterEdit(row, column, text);
    // Redraws from the snapshot, so the grid shows what the snapshot holds after the edit.
    refresh();
}

CalcPopup* SnapshotWindow::openCalculator(int row)
{
    // Rows outside 1 to roomCount() open nothing and return null.
    if (row < 1 || row > m_snapshot->roomCount())
        return nullptr;
    if (m_calc)
        m_calc->close();
    // The popup starts from the number at the front of the cell's text, and only one popup is open
    // at a time.
    auto* p = new CalcPopup(LeadingNumber(m_snapshot->cell(row, CfmSnapshot::ThisRunout)), this);
    m_calc = p;
    connect(p, &CalcPopup::commit, this, [this, row](const QString& result) {
        m_snapshot->CalculatorClosed(row, LeadingNumber(result));
        refresh();
    });
    p->adjustSize();
    const QRect cell = m_grid->visualItemRect(m_grid->item(row - 1, CfmSnapshot::ThisRunout));
    // The cell's rectangle is mapped to screen coordinates, so the popup can be placed next to it.
    const QRect anchor(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    p->move(CalculatorPlace(p->size(), anchor.topLeft(), anchor, screen()));
    p->show();
    p->setFocus(Qt::PopupFocusReason);
    return p;
}

bool SnapshotWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_grid->indexAt(me->position().toPoint());
        // In the ThisRunout column, a left press opens the calculator and a right press starts
        // in-place editing. Returning true keeps the grid from also handling the press; all other
        // presses pass through.
        if (index.isValid() && index.column() == CfmSnapshot::ThisRunout) {
            if (me->button() == Qt::LeftButton) {
                m_grid->setCurrentIndex(index);
                openCalculator(index.row() + 1);
                return true;
            }
            if (me->button() == Qt::RightButton) {
                m_grid->setCurrentIndex(index);
                m_grid->edit(index);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace plenara
