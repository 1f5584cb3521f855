#pragma once
// What a runout page hands its airflow snapshot: the editor's key, airflow box and
// room box, its naming and saving, and the page's two-state "..." button. The page
// forwards the button's clicks and every load to it; the window it opens is closed
// when the page loads another runout, and goes with the page.
#include "SnapshotWindow.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace plenara {

template <class Page>
class SnapshotLink : public SnapshotRunout {
public:
    SnapshotLink(Page& page, SnapshotKind kind) : m_page(page), m_kind(kind) {}
    ~SnapshotLink() override { delete m_window.data(); }
    SnapshotLink(const SnapshotLink&) = delete;
    SnapshotLink& operator=(const SnapshotLink&) = delete;

    // The "..." button was clicked and is now down or up.
    void clicked(bool down) { SnapshotWindow::Toggle(m_window, m_kind, *this, &m_page, down); }
    // The page loaded a node.
    void loaded() { SnapshotWindow::CloseUnless(m_window, m_page.txtID()); }
    // A CFM was typed (or put back) in the page's airflow box.
    void cfmTyped()
    {
        if (m_window)
            m_window->snapshot().RunoutCfmTyped();
    }
    SnapshotWindow* window() const { return m_window; }

    QString txtID() const override { return m_page.txtID(); }
    QString cfmText() const override { return m_page.editor().cfm; }
    void setRoomNode(const QString& node) override
    {
        if constexpr (requires { m_page.editor().roomNode; })
            m_page.editor().roomNode = node;
    }
    bool setCfm(const QString& text) override { return m_page.editor().Cfm_Change(text); }
    bool setRoom(const QString& text) override { return m_page.editor().Room_Change(text); }
    void PopDuctInfo() override { m_page.editor().PopDuctInfo(); }
    void PopNames() override { m_page.PopNames(); }
    void SaveNode() override { m_page.SaveNode(); }
    void setSnapshotButtonDown(bool down) override
    {
        QPushButton* b = m_page.snapshotButton();
        const QSignalBlocker blocker(b);
        b->setChecked(down);
    }

private:
    Page& m_page;
    SnapshotKind m_kind;
    QPointer<SnapshotWindow> m_window;
};

} // namespace plenara
