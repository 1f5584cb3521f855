#include "JobCheckWindow.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "gui/common/TopMost.h"
#include "reports/JobCheck.h"
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace plenara {

namespace {

const QString formName = QStringLiteral("frmVerolan");
QPointer<frmVerolan> g_instance;

// Stops the list's repainting for its lifetime, on every way out.
class NoRepaint {
public:
    explicit NoRepaint(QWidget* w) : m_w(w) { m_w->setUpdatesEnabled(false); }
    ~NoRepaint() { m_w->setUpdatesEnabled(true); }

private:
    QWidget* m_w;
};

} // namespace

frmVerolan::frmVerolan(QWidget* parent) : QWidget(parent, Qt::Window), m_grid(new QTableWidget(this))
{
    setObjectName(formName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Verolan (double click a row to load that item)"));

    m_grid->setObjectName(QStringLiteral("vsfg"));
    m_grid->setColumnCount(2);
    m_grid->setColumnHidden(0, true);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(true);
    m_grid->setTextElideMode(Qt::ElideNone);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setMinimumSize(1, 1);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { vsfg_DblClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    resize(560, 200);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

frmVerolan* frmVerolan::instance()
{
    if (!g_instance)
        g_instance = new frmVerolan;
    return g_instance;
}

frmVerolan* frmVerolan::loaded()
{
    return g_instance;
}

void frmVerolan::unload()
{
    if (g_instance == this)
        g_instance = nullptr;
    hide();
    deleteLater();
}

double frmVerolan::twipsPerPixel() const
{
    const int dpi = logicalDpiY();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void frmVerolan::fitRows(int extraPixels)
{
    // The text column takes the list's width (less room for a scroll bar), also while
    // the window is hidden and has not been laid out by a show.
    if (layout())
        layout()->activate();
    const int width = m_grid->width() - 2 * m_grid->frameWidth() - m_grid->verticalScrollBar()->sizeHint().width();
    m_grid->setColumnWidth(1, std::max(40, width));
    m_grid->resizeRowsToContents();
    if (extraPixels > 0)
        for (int r = 0; r < m_grid->rowCount(); ++r)
            m_grid->setRowHeight(r, m_grid->rowHeight(r) + extraPixels);
}

bool frmVerolan::Generate()
{
    const int previous = m_grid->currentRow();
    // The rows are read before the list is touched, so a failure leaves it as it was.
    const std::vector<CheckEntry> entries = CheckJob();
    {
        NoRepaint paused(m_grid);
        m_grid->setRowCount(0);
        m_grid->setColumnCount(2);
        m_grid->setColumnHidden(0, true);
        m_grid->setRowCount(int(entries.size()));
        for (int r = 0; r < int(entries.size()); ++r) {
            m_grid->setItem(r, 0, new QTableWidgetItem(entries[size_t(r)].key));
            m_grid->setItem(r, 1, new QTableWidgetItem(entries[size_t(r)].text));
        }
        const double tpp = twipsPerPixel();
        fitRows(int(std::lround(60 / tpp)));

        if (entries.empty() && !isVisible()) {
            unload();
            return false;
        }
        if (entries.empty()) {
            m_grid->setRowCount(1);
            m_grid->setItem(0, 0, new QTableWidgetItem(QString()));
            m_grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("No errors detected at this time!")));
        }

        // The window hugs its rows up to 2500 twips of them; its top stays put.
        if (layout())
            layout()->activate();
        double rowsTwips = 0;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            rowsTwips += m_grid->rowHeight(r) * tpp;
        const int decoration = frameGeometry().height() - height();
        const int frameTwips = int(std::lround((frameGeometry().height() - m_grid->height()) * tpp));
        const int outer = JobCheckHeight(int(std::min(rowsTwips, 1e9)), frameTwips);
        resize(width(), std::max(1, int(std::lround(outer / tpp)) - decoration));

        const int row = ReselectRow(previous, m_grid->rowCount());
        if (row >= 0) {
            m_grid->setCurrentCell(row, 1);
            m_grid->scrollToItem(m_grid->item(row, 1));
        }
    }
    return true;
}

bool frmVerolan::RunFromTool()
{
    if (!SaveActiveEditorFirst(QStringLiteral("The job was not checked."))) {
        // An old list must not pass for the current one.
        if (frmVerolan* w = loaded(); w && !w->isVisible())
            w->unload();
        return true;
    }
    try {
        return instance()->Generate();
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(formName, QStringLiteral("Generate()"));
        // An old list must not pass for the current one.
        if (frmVerolan* w = loaded(); w && !w->isVisible())
            w->unload();
        Message(QStringLiteral("The job check could not read the job; the error log holds the reason."),
                Icon::Exclamation);
        return true;
    }
}

void frmVerolan::ShowOnTop()
{
    frmVerolan* w = loaded();
    if (!w)
        return;
    w->show();
    SetTopMost(w, true);
    w->raise();
}

bool frmVerolan::RefreshAfterSave()
{
    try {
        return instance()->Generate();
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(formName, QStringLiteral("Generate()"));
        if (frmVerolan* w = loaded(); w && !w->isVisible())
            w->unload();
        return false;
    }
}

void frmVerolan::vsfg_DblClick()
{
    TrapVoid(formName, QStringLiteral("vsfg_DblClick()"), [this] {
        const int row = m_grid->currentRow();
        const QTableWidgetItem* item = row >= 0 ? m_grid->item(row, 0) : nullptr;
        const QString key = item ? item->text() : QString();
        if (key.isEmpty())
            return;
        DesignTree* tree = app().tree;
        TreeNode* node = tree ? tree->find(key) : nullptr;
        if (!node) {
            // The node left the tree since the list was made.
            Generate();
            return;
        }
        tree->select(node);
        // Opening the node saves the editor on screen, and a system save rebuilds this
        // list: open it once this handler is done with the list.
        QTimer::singleShot(0, qApp, [key] {
            TrapVoid(formName, QStringLiteral("vsfg_DblClick()"), [&key] {
                DesignTree* t = app().tree;
                if (TreeNode* n = t ? t->find(key) : nullptr)
                    OpenNode(n);
            });
        });
    });
}

void frmVerolan::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Wrapped rows follow a new width.
    if (event->oldSize().width() != event->size().width())
        fitRows(int(std::lround(60 / twipsPerPixel())));
}

} // namespace plenara
