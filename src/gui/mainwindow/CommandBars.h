#pragma once
// The main window's tools as Qt actions: one QAction per tool name, the main bar
// and the items bar, the File and Help drop-downs and the pop-ups of the tree.
// Every action hands its tool name to one dispatcher.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;
class QToolBar;

namespace plenara {

class CommandBars : public QObject {
    Q_OBJECT
public:
    using Dispatch = std::function<void(const QString& tool)>;

    explicit CommandBars(QObject* parent = nullptr);
    // The handler the actions call; ActiveBar1_ToolClick unless set.
    void setDispatch(Dispatch dispatch) { m_dispatch = std::move(dispatch); }

    // Builds the actions, bars and menus and puts them on the window. The actions
    // are the window's own, so their shortcuts work while an editor page has the
    // focus. Also has the tree's clipboard watched (app().tree).
    void install(QMainWindow* window);

    QAction* action(const QString& tool) const { return m_actions.value(tool); }
    QMenu* menu(const QString& band) const { return m_menus.value(band); }
    QToolBar* bar(const QString& band) const { return m_bars.value(band); }

    // The debug-mode tool shows whether the mode is on.
    void setDebugPressed(bool on);

    // Key preview of the editors: within area, a key that is a tool's shortcut goes
    // to the tool and never to the box that has the focus.
    void forwardKeysFrom(QWidget* area);
    // True when the key is the shortcut of an enabled tool.
    bool handlesKey(const QKeySequence& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QString& tool);

    Dispatch m_dispatch;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolBar*> m_bars;
    QPointer<QWidget> m_keyArea;
};

} // namespace plenara
