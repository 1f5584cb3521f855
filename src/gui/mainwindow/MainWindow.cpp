#include "MainWindow.h"
#include "core/DesignTree.h"
#include "DesignTreeModel.h"
#include "DesignTreeView.h"
#include "EditorArea.h"
#include "tree/JobStore.h"
#include "MainCommands.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"
#include "Splash.h"
#include "WindowDialogs.h"
#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/Startup.h"
#include "core/Trap.h"
#include "core/Version.h"
#include "editors/SystemEditor.h"
#include "gui/reports/JobCheckWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace plenara {

namespace {
const QString frmMainName = QStringLiteral("frmMain");
// The window's size and place as the user left it (not maximised), whether it was
// maximised, and what the window manager's frame added around it.
const QString placeKey = QStringLiteral("MainWindowRect");
const QString maximizedKey = QStringLiteral("MainWindowMaximized");
const QString frameKey = QStringLiteral("MainWindowFrame");
// What earlier versions kept (Qt's own geometry, which drifted by the frame).
const QString oldPlaceKey = QStringLiteral("MainWindowPlace");

// When a window of the program that had the focus closes (a dialog, a message box,
// the About box), the focus goes back to the window below it: the modal one still
// open, else the window it was shown over, else the main window. A window manager
// does this; without one nobody would, and the tools' keys would reach nothing
// until the user clicked somewhere.
class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QWidget* main) : QObject(main), m_main(main)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            // The focus left the program just as one of its windows closed: that
            // window took it along. Focus moving to another program later is the
            // user's doing and is left alone.
            if (!now && m_closed.isValid() && m_closed.elapsed() < 500)
                reclaimSoon();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w != m_main && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
                QGuiApplication::applicationState() == Qt::ApplicationActive) {
                m_closed.start();
                m_over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                reclaimSoon();
            }
        }
        return false;
    }

private:
    void reclaimSoon()
    {
        QTimer::singleShot(0, this, [this] {
            // A window that took the focus meanwhile keeps it (a hidden one holds none).
            const QWidget* active = QApplication::activeWindow();
            if (!m_main || !m_main->isVisible() || QApplication::activePopupWidget() || (active && active->isVisible()))
                return;
            QWidget* next = QApplication::activeModalWidget();
            if (!next && m_over && m_over->isVisible())
                next = m_over;
            (next ? next : m_main.data())->activateWindow();
        });
    }

    QPointer<QWidget> m_main;
    // The window the last closed one was shown over.
    QPointer<QWidget> m_over;
    QElapsedTimer m_closed;
};

// The rectangle moved, and shrunk where it must be, into the room.
QRect fitInto(const QRect& r, const QRect& room)
{
    const QSize size = r.size().boundedTo(room.size());
    const int x = std::clamp(r.x(), room.left(), room.left() + room.width() - size.width());
    const int y = std::clamp(r.y(), room.top(), room.top() + room.height() - size.height());
    return QRect(QPoint(x, y), size);
}
}

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), m_tree(new DesignTree(this)), m_model(new DesignTreeModel(m_tree, this)),
      m_view(new DesignTreeView), m_area(new EditorArea), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_panel(new QWidget)
{
    setObjectName(frmMainName);
    setWindowTitle(QStringLiteral(" Plenara - ACCA Manual-D Duct Design"));

    m_view->setTreeModel(m_model);
    m_panel->setObjectName(QStringLiteral("Picture1"));
    auto* panelLayout = new QVBoxLayout(m_panel);
    // The tree sits 30 twips in from the sides, 60 from the top and 200 above the bottom.
    panelLayout->setContentsMargins(2, 4, 2, 13);
    panelLayout->addWidget(m_view);

    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setAutoFillBackground(true);

    m_splitter->setObjectName(QStringLiteral("picSize"));
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_area);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setHandleWidth(2); // 30 twips
    m_panel->setMinimumWidth(int(std::floor(MinPanelTwips / twipsPerPixel())));
    m_area->setMinimumWidth(int(std::ceil(MinEditorTwips / twipsPerPixel())));
    m_splitter->handle(1)->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { splitterMovedByUser(); });
    setCentralWidget(m_splitter);
    new FocusKeeper(this);
    // Where the editors say what they could not do (a save that failed).
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    connect(m_area, &EditorArea::statusMessage, statusBar(), &QStatusBar::showMessage);

    // 11880 x 8085 twips, centred.
    resize(int(std::lround(11880 / twipsPerPixel())), int(std::lround(8085 / twipsPerPixel())));
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    applyPanelWidth();

    app().tree = m_tree;
    app().editors = m_area;
    ConnectExpandWrites(m_tree);
    app().appExit = [this] { exitProgram(); };
    InstallMainCommands(this);
    m_dialogs = std::make_unique<WindowDialogs>(this);
    setDialogHooks(m_dialogs.get());
    // Every system save refreshes the job check's list.
    JobCheckGenerateHook() = [] { return frmVerolan::RefreshAfterSave(); };
}

frmMain::~frmMain()
{
    app().appExit = nullptr;
    if (dialogHooks() == m_dialogs.get())
        setDialogHooks(nullptr);
    JobCheckGenerateHook() = nullptr;
    if (app().tree == m_tree)
        app().tree = nullptr;
    if (app().editors == m_area)
        app().editors = nullptr;
}

void frmMain::load(frmSplash* splash)
{
    FlagGuard suppress(treeState().SuppressEvents);
    auto progress = [splash](int value) {
        if (splash)
            splash->pb()->setValue(value);
        QCoreApplication::processEvents();
    };
    const bool loaded = Trap(frmMainName, QStringLiteral("MDIForm_Load()"), false, [&] {
        if (splash) {
            splash->pb()->setRange(0, 12);
            splash->pb()->setValue(0);
        }
        MakeTree();
        progress(1);
        const std::pair<const char*, int> steps[] = {{"frmreturntnk", 2}, {"frmCompare", 3}, {"frmCustInfo", 4},
                                                     {"frmRunout", 5},    {nullptr, 6},      {nullptr, 7},
                                                     {"frmSetup", 8},     {"frmReturnRout", 9}, {nullptr, 10},
                                                     {nullptr, 11}};
        for (const auto& [form, value] : steps) {
            if (form)
                m_area->editor(QString::fromLatin1(form));
            progress(value);
        }
        restorePanelWidth();
        if (TreeNode* cust = m_tree->find(QStringLiteral("custinfo")))
            m_tree->select(cust);
        return true;
    });
    if (splash)
        splash->close();
    QCoreApplication::processEvents();
    if (loaded)
        TrapVoid(frmMainName, QStringLiteral("MDIForm_Load()"), [this] {
            if (TreeNode* cust = m_tree->find(QStringLiteral("custinfo")))
                NodeClick(cust);
        });
}

double frmMain::twipsPerPixel() const
{
    const int dpi = logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double frmMain::clampPanelWidth(double twips) const
{
    // The editor area keeps a usable width beside the panel and the splitter.
    const double most = (width() - m_splitter->handleWidth()) * twipsPerPixel() - MinEditorTwips;
    return std::max(MinPanelTwips, std::min(twips, most));
}

void frmMain::setPanelWidthTwips(double twips)
{
    m_panelTwips = clampPanelWidth(twips);
    applyPanelWidth();
}

void frmMain::applyPanelWidth()
{
    if (layout())
        layout()->activate();
    const int px = int(std::lround(m_panelTwips / twipsPerPixel()));
    const int total = std::max(m_splitter->width() - m_splitter->handleWidth(), px + 1);
    m_applying = true;
    m_splitter->setSizes({px, total - px});
    m_applying = false;
}

void frmMain::splitterMovedByUser()
{
    if (m_applying)
        return;
    const int px = m_splitter->sizes().value(0);
    if (px == int(std::lround(m_panelTwips / twipsPerPixel())))
        return;
    const double wanted = px * twipsPerPixel();
    m_panelTwips = clampPanelWidth(wanted);
    if (int(std::lround(m_panelTwips / twipsPerPixel())) != px)
        applyPanelWidth();
}

void frmMain::restorePanelWidth()
{
    const Row r = app().SettingsDB.first(QStringLiteral("SELECT leftwidth FROM defaults LIMIT 1"));
    if (r.isEmpty()) {
        setPanelWidthTwips(m_panelTwips);
        return;
    }
    const QVariant v = r.value(0);
    const double stored = IsEmptyValue(v) ? 0 : LeadingNumber(v);
    setPanelWidthTwips(stored > MinPanelTwips ? stored : MinPanelTwips);
}

void frmMain::savePanelWidth()
{
    Db& db = app().SettingsDB;
    const QVariant rowid = db.scalar(QStringLiteral("SELECT rowid FROM defaults LIMIT 1"));
    if (!rowid.isValid())
        db.exec(QStringLiteral("INSERT INTO defaults (leftwidth) VALUES (?)"), {m_panelTwips});
    else
        db.exec(QStringLiteral("UPDATE defaults SET leftwidth=? WHERE rowid=?"), {m_panelTwips, rowid});
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_splitter->handle(1)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            // The program is busy rebuilding: the splitter stays where it is.
            if (treeState().SuppressEvents)
                return true;
            break;
        case QEvent::MouseButtonRelease:
            TrapVoid(frmMainName, QStringLiteral("picSize_MouseUp()"), [this] { savePanelWidth(); });
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::showAtSavedPlace()
{
    QSettings s(QStringLiteral("murtsek"));
    s.beginGroup(SettingsSection());
    const QRect saved = s.value(placeKey).toRect();
    const bool first = !saved.isValid();
    QRect place = first ? geometry() : saved;
    // The screen the window was on, or this one when that screen is gone.
    QScreen* on = first ? nullptr : QGuiApplication::screenAt(place.center());
    if (!on)
        on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (on) {
        const QVariantList frame = s.value(frameKey).toList(); // left, top, right and bottom
        auto side = [&frame](int i) { return std::max(0, frame.value(i).toInt()); };
        const QMargins margins(side(0), side(1), side(2), side(3));
        const QRect room = on->availableGeometry().marginsRemoved(margins);
        place = fitInto(place, room);
        if (first)
            place.moveCenter(room.center());
    }
    setGeometry(place);
    if (first || s.value(maximizedKey).toBool())
        showMaximized();
    else
        show();
}

void frmMain::saveWindowPlace()
{
    QSettings s(QStringLiteral("murtsek"));
    s.beginGroup(SettingsSection());
    s.remove(oldPlaceKey);
    s.setValue(placeKey, normalGeometry());
    s.setValue(maximizedKey, isMaximized());
    const QRect outer = frameGeometry(), inner = geometry();
    s.setValue(frameKey, QVariantList{inner.left() - outer.left(), inner.top() - outer.top(),
                                      outer.right() - inner.right(), outer.bottom() - inner.bottom()});
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_exiting || m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    bool cancel = false;
    CheckExit(cancel);
    if (cancel && !m_exiting) {
        m_closing = false;
        event->ignore();
        return;
    }
    event->accept();
    if (!m_exiting)
        exitProgram();
    m_closing = false;
}

void frmMain::exitProgram()
{
    if (m_exiting)
        return;
    m_exiting = true;
    if (isVisible())
        saveWindowPlace();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) {
            w->hide();
            w->close();
        }
    // Reached from elsewhere than the exit check (a fatal database message): the
    // check still asks about the work in hand; the program ends whatever it says.
    if (!m_closing) {
        m_closing = true;
        bool ignored = false;
        CheckExit(ignored, false);
        m_closing = false;
    }
    hide();
    CloseDatabases();
    QCoreApplication::exit(0);
}

} // namespace plenara
