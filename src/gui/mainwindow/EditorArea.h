#pragma once
// The editor area on the right of the main window: one page per editor form,
// loaded on first use and kept until exit; one page in front at a time. A page
// never shrinks below what its layout needs: where the area is smaller, the page
// scrolls, so that no box is squeezed over its unit or its caption.
#include "gui/common/EditorPage.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace plenara {

// The page of a form name, or nullptr for a name without a page.
EditorPage* CreateEditorPage(const QString& formName);

class frmCustInfo;

class EditorArea : public QWidget, public EditorHost {
    Q_OBJECT
public:
    explicit EditorArea(QWidget* parent = nullptr);

    // The page in front (a blank one before any editor was shown).
    QWidget* currentWidget() const;
    // The scroll area that holds a loaded page, else nullptr.
    QScrollArea* scrollArea(const QWidget* page) const;

    Editor* activeEditor() override;
    Editor* editor(const QString& formName) override;
    void showEditor(Editor* editor) override;
    void reloadEditors() override;
    void reloadNodeEditors() override;
    QString jobNumber() const override;
    void setJobNumber(const QString& number) override;
    void emptyJobNumber() override;
    void focusJobNumber() override;

    // The page of a form when it is loaded, else nullptr (loads nothing).
    EditorPage* loadedPage(const QString& formName) const { return m_pages.value(formName); }

signals:
    // A page's line for the main window's status bar, passed on.
    void statusMessage(const QString& text, int timeout);

private:
    frmCustInfo* custInfo() const;
    void reload(const QStringList& forms);
    void bringToFront(QWidget* page);

    QStackedWidget* m_stack;
    QWidget* m_blank;
    QHash<QString, EditorPage*> m_pages;
    QPointer<EditorPage> m_active;
    QString m_shownKey; // the node key the page in front showed when it was shown
};

} // namespace plenara
