/*
 * The model holds the rows of one search and shows them as three text columns; the widget builds
 * the search options, the search box, the button row, the failure note and the grid around it.
 * Search or Return in the box calls fill(), which reads rows through ReadJobList with the checked
 * option and the box's text, replaces the model's rows, sets or clears the note, sizes the columns
 * and makes the first row current. currentJob(), hasCurrentJob() and removeCurrentRow() all go by
 * the grid's current index.
 */
#include "JobListWidget.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "gui/common/FailureNote.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace plenara {

int JobListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent gives zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const
{
    // Only display text is given; other roles and rows past the end yield an empty QVariant.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return {};
    const JobListRow& r = m_rows[size_t(index.row())];
    // Columns 0 to 2 follow the header titles; any other column falls through to the empty value.
    switch (index.column()) {
    case 0: return r.customer;
    case 1: return r.job;
    case 2: return r.consultant;
    }
    return {};
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* titles[] = {"Customer", "Job", "Consultant"};
    // The bound check keeps titles from being read outside its three entries.
    return section >= 0 && section < 3 ? QString::fromLatin1(titles[section]) : QVariant();
}

void JobListModel::setRows(std::vector<JobListRow> rows)
{
    // A full reset, because the whole row set is replaced; the view's current index goes with it,
    // which fill() sets again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void JobListModel::removeJobRow(int row)
{
    // Rows out of range, such as -1 from an invalid current index, are ignored.
    if (row < 0 || row >= rowCount())
        return;
    // Bracketing the erase lets the view drop just this row instead of resetting.
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

JobListWidget::JobListWidget(Db& db, const QString& module, std::function<QString()> failureText, QWidget* parent)
    : QWidget(parent), m_db(db), m_module(module), m_search(new QLineEdit(this)),
      m_searchButton(new QPushButton(QStringLiteral("&Search"), this)), m_buttons(new QHBoxLayout),
      m_grid(new QTableView(this)), m_model(new JobListModel(this)), m_failureText(std::move(failureText)),
      m_note(NewFailureNote(QStringLiteral("lblUnreadable"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* options = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Search by:"), this);
    label->setObjectName(QStringLiteral("Label5"));
    options->addWidget(label);
    const char* captions[] = {"Customer", "Job #", "Sales Consultant"};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        // The options are named optSrch0 to optSrch2 in the order searchBy() reads them.
        m_options[i]->setObjectName(QStringLiteral("optSrch%1").arg(i));
        options->addWidget(m_options[i]);
    }
    // Customer starts checked, the same search searchBy() falls back to.
    m_options[0]->setChecked(true);
    options->addStretch(1);
    layout->addLayout(options);
    m_search->setObjectName(QStringLiteral("txtSrch"));
    layout->addWidget(m_search);
    m_searchButton->setObjectName(QStringLiteral("vaOpen0"));
    m_buttons->addWidget(m_searchButton);
    layout->addLayout(m_buttons);
    layout->addWidget(m_note);

    m_grid->setObjectName(QStringLiteral("vsfg"));
    m_grid->setModel(m_model);
    // One whole row at a time: the current row's job number is what callers act on.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // The columns take the widths fitColumns() measures at each fill; a list wider
    // than the dialog scrolls.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Tab moves the focus out of the grid rather than from cell to cell.
    m_grid->setTabKeyNavigation(false);
    layout->addWidget(m_grid, 1);

    connect(m_searchButton, &QPushButton::clicked, this, [this] { fill(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { fill(); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            emit rowDoubleClicked();
    });
}

SearchBy JobListWidget::searchBy() const
{
    // Options 1 and 2 are checked first; when neither is checked the search is by customer.
    if (m_options[1]->isChecked())
        return SearchBy::Job;
    if (m_options[2]->isChecked())
        return SearchBy::Consultant;
    return SearchBy::Customer;
}

bool JobListWidget::fill()
{
    try {
        m_model->setRows(ReadJobList(m_db, searchBy(), m_search->text()));
    } catch (...) {
        // In debug mode the failure goes on to the caller, with the list and the note as they
        // were.
        if (app().DebugMode)
            throw;
        // The text is taken before logging, so the note and the message show the same words.
        const QString text = m_failureText();
        LogException(m_module, QStringLiteral("vaOpen_Click(0)"));
        m_model->setRows({});
        SetFailureNote(m_note, text);
        Message(text, Icon::Exclamation);
        return false;
    }
    SetFailureNote(m_note, {});
    fitColumns();
    // The first row is made current so that Open or Delete has a row without a click; an empty
    // result leaves no current row, and currentJob() gives the empty text.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    return true;
}

// Every column as wide as its widest text, so that no job number or name is cut.
// Each text is measured once here: sizing to contents would measure every row again
// at every layout of the list.
void JobListWidget::fitColumns()
{
    // Measurements are kept only while the grid's font stays; a new font starts a new TextWidths.
    if (!m_widths || m_widths->font() != m_grid->font())
        m_widths.emplace(m_grid->font());
    // The margins a view item keeps on either side of its text.
    const int margins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1);
    const int gridLine = m_grid->showGrid() ? 1 : 0;
    const int rows = m_model->rowCount();
    QHeaderView* header = m_grid->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        qreal widest = 0;
        int item = 0; // texts the view measures itself, margins included
        for (int row = 0; row < rows; ++row) {
            const JobListRow& r = m_model->at(row);
            const QString& text = column == 0 ? r.customer : column == 1 ? r.job : r.consultant;
            // A text that TextWidths gives no width for is measured by the view's own size hint,
            // which already holds the margins, so the two maxima are kept apart.
            if (const std::optional<qreal> w = m_widths->width(text))
                widest = std::max(widest, *w);
            else
                item = std::max(item, m_grid->sizeHintForIndex(m_model->index(row, column)).width());
        }
        // Example: widest 80.3, margins 6, no text left to the view, grid shown: qCeil gives 81,
        // max(87, 0) is 87, plus 1 is 88.
        const int width = std::max(qCeil(widest) + margins, item) + gridLine;
        // Never narrower than the header's hint, so a title wider than every row's text is not
        // cut.
        header->resizeSection(column, std::max(header->sectionSizeHint(column), width));
    }
}

bool JobListWidget::hasCurrentJob() const
{
    const QModelIndex i = m_grid->currentIndex();
    // The row check keeps a current index beyond the model's rows from counting.
    return i.isValid() && i.row() < m_model->rowCount();
}

QString JobListWidget::currentJob() const
{
    return hasCurrentJob() ? m_model->at(m_grid->currentIndex().row()).job : QString();
}

void JobListWidget::removeCurrentRow()
{
    // Nothing is removed while no row is current.
    if (hasCurrentJob())
        m_model->removeJobRow(m_grid->currentIndex().row());
}

} // namespace plenara
