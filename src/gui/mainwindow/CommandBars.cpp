/*
 * Builds the main window's actions, menus and tool bars from ToolTable and BandTable, and sends
 * every triggered tool through choose. install needs its steps in order. Command actions come
 * first, then the menus, which take those actions by name, and then the bars, which take the
 * actions and menus and also add label and spacer actions to m_actions. An application-wide event
 * filter lets an enabled tool shortcut win over the focused widget inside the key area. A chained
 * hook keeps the debug tool's checked state in step with the debug mode.
 */
#include "CommandBars.h"
#include "tree/CommandTable.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"
#include "tree/TreeClipboard.h"
#include "core/AppState.h"
#include "core/Trap.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace plenara {

namespace {
// The desktop's icon theme when it has one, else the style's own pictures, so that
// the picture-only tools never show up blank on a bare desktop.
QIcon iconFor(const QString& tool)
{
    // Only four tool names get a picture. Any other tool gets a null icon and stays text-only
    // unless its bar says otherwise. The calculator has no fallback, so it is null when the theme
    // lacks that icon.
    QStyle* style = QApplication::style();
    if (tool == QLatin1String("mnuFileNew"))
        return QIcon::fromTheme(QStringLiteral("document-new"), style->standardIcon(QStyle::SP_FileIcon));
    if (tool == QLatin1String("mnuFileOpen"))
        return QIcon::fromTheme(QStringLiteral("document-open"), style->standardIcon(QStyle::SP_DialogOpenButton));
    if (tool == QLatin1String("mnuFileSave"))
        return QIcon::fromTheme(QStringLiteral("document-save"), style->standardIcon(QStyle::SP_DialogSaveButton));
    if (tool == QLatin1String("mnuCalculator"))
        return QIcon::fromTheme(QStringLiteral("accessories-calculator"));
    return {};
}
} // namespace

CommandBars::CommandBars(QObject* parent) : QObject(parent) {}

void CommandBars::choose(const QString& tool)
{
    // The commands trap their own failures (or pass them on in debug mode); no
    // failure may leave a Qt slot, so this is the last stop.
    try {
        // A dispatcher set on the bars takes every tool in place of ActiveBar1_ToolClick.
        if (m_dispatch)
            m_dispatch(tool);
        else
            ActiveBar1_ToolClick(tool);
    } catch (...) {
        LogException(QStringLiteral("frmMain"), QStringLiteral("ActiveBar1_ToolClick()"));
    }
}

void CommandBars::forwardKeysFrom(QWidget* area)
{
    // The filter is installed only while no key area is set; later calls just move the area.
    if (!m_keyArea)
        qApp->installEventFilter(this);
    m_keyArea = area;
}

bool CommandBars::handlesKey(const QKeySequence& key) const
{
    // Only enabled actions that have a shortcut claim a key, and the whole key sequence must
    // match.
    for (QAction* a : m_actions)
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == key)
            return true;
    return false;
}

bool CommandBars::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before a shortcut fires. A focused widget that accepts it keeps
    // the key as typing.
    if (event->type() != QEvent::ShortcutOverride || !m_keyArea)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_keyArea->isAncestorOf(w))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that no tool uses stay with the focused widget.
    if (!handlesKey(QKeySequence(key->keyCombination())))
        return false;
    // Left unclaimed, the key goes to the tool's shortcut instead of the box.
    event->ignore();
    return true;
}

void CommandBars::install(QMainWindow* window)
{
    // WatchClipboard is called on the app's tree.
    WatchClipboard(app().tree);
    // The debug-mode tool shows the mode as pressed; whoever listened before still hears it.
    QPointer<CommandBars> self(this);
    auto before = mainHooks().DebugModeChanged;
    mainHooks().DebugModeChanged = [self, before](bool on) {
        if (self)
            self->setDebugPressed(on);
        if (before)
            before(on);
    };

    for (const ToolDef& t : ToolTable()) {
        if (t.kind != ToolKind::Command)
            continue;
        // Each command action is added to the window with a window-wide context, so its shortcut
        // works whether or not a bar shows it.
        auto* a = new QAction(t.caption, window);
        a->setObjectName(t.name);
        a->setIcon(iconFor(t.name));
        if (!t.shortcut.isEmpty())
            a->setShortcut(QKeySequence(t.shortcut, QKeySequence::PortableText));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setVisible(t.visible);
        a->setEnabled(t.enabled);
        if (t.name == QLatin1String("mnuDebugToggle"))
            a->setCheckable(true);
        const QString name = t.name;
        connect(a, &QAction::triggered, this, [this, name] { choose(name); });
        window->addAction(a);
        m_actions.insert(t.name, a);
    }

    for (const BandDef& b : BandTable()) {
        // Menus are built before bars because a bar tool that opens a menu looks it up in m_menus.
        if (b.kind == BandKind::Bar)
            continue;
        auto* m = new QMenu(b.caption, window);
        m->setObjectName(b.name);
        for (const QString& tool : b.tools)
            m->addAction(m_actions.value(tool));
        m_menus.insert(b.name, m);
    }

    for (const BandDef& b : BandTable()) {
        if (b.kind != BandKind::Bar)
            continue;
        auto* bar = new QToolBar(b.caption, window);
        bar->setObjectName(b.name);
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const QString& tool : b.tools) {
            const ToolDef* t = FindTool(tool);
            // Labels and spacers are stored in m_actions as well, so they can be looked up by name
            // like the commands.
            if (t->kind == ToolKind::Label) {
                QAction* a = bar->addWidget(new QLabel(t->caption, bar));
                a->setObjectName(t->name);
                m_actions.insert(t->name, a);
                continue;
            }
            if (t->kind == ToolKind::Spacer) {
                // The spacer keeps the main bar as wide as the window.
                auto* spacer = new QWidget(bar);
                spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
                QAction* a = bar->addWidget(spacer);
                a->setObjectName(t->name);
                m_actions.insert(t->name, a);
                continue;
            }
            QAction* a = m_actions.value(tool);
            if (!t->opens.isEmpty())
                a->setMenu(m_menus.value(t->opens));
            bar->addAction(a);
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                if (!t->opens.isEmpty())
                    button->setPopupMode(QToolButton::InstantPopup);
                // Picture-only tools drop their text. Tools with an icon show both, and the rest
                // keep the bar's text-only style.
                if (t->pictureOnly)
                    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
                else if (!a->icon().isNull())
                    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            }
        }
        // A break goes before every bar but the first, so each bar sits on its own row.
        if (!m_bars.isEmpty())
            window->addToolBarBreak();
        window->addToolBar(Qt::TopToolBarArea, bar);
        m_bars.insert(b.name, bar);
    }
}

void CommandBars::setDebugPressed(bool on)
{
    // Only mnuDebugToggle is made checkable, so this is the one tool that shows the mode as
    // pressed.
    if (QAction* a = action(QStringLiteral("mnuDebugToggle")))
        a->setChecked(on);
}

} // namespace plenara
