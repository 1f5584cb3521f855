#pragma once
// What the duct editor pages (supply and return trunk, supply runout, return runout)
// share: the title, the name and material boxes, the fitting family's controls with
// the quantity and "Selected Fitting TEL" boxes, the Size group, the fitting list,
// the refresh of every box from the editor and the forwarding of the editor
// contract. A page adds its own inputs and shown values (addInput, addShown) and
// lays out its right-hand groups; the page only shows the editor's values and hands
// every user action to it.
#include "editors/FittedDuctEditor.h"
#include "gui/common/NodeEditorPage.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;

namespace plenara {

class CalcBox;
class FittingFamilyView;
class NumberBox;

struct DuctPageConfig {
    QString title;     // "Supply Trunk or Plenum", "Supply Runout", ...
    QString heightBox; // the Duct Height box's control name
};

class DuctPage : public NodeEditorPage {
    Q_OBJECT
public:
    ~DuctPage() override;

    void LoadNode(QString& key) override;
    void SaveNode() override;
    void PopNames() override;
    QString txtID() const override;
    bool saveFailed() const override;
    void RefreshLayout() override;

    FittingFamilyView* family() const { return m_view; }
    QComboBox* nameBox() const { return m_name; }
    QComboBox* materialBox() const { return m_material; }
    CalcBox* quantityBox() const { return m_quantity; }
    CalcBox* heightBox() const { return m_height; }
    // A shown value by control index (fpdsinput(i)); nullptr where the page has none.
    NumberBox* shown(int index) const;
    // An input box by control name ("fpDS3(4)", "cD1(7)"); nullptr where the page has none.
    CalcBox* input(const QString& control) const;

protected:
    DuctPage(std::unique_ptr<FittedDuctEditor> editor, const DuctPageConfig& config, QWidget* parent);

    FittedDuctEditor& ductEditor() const { return *m_editor; }

    // An input box named control: it shows value(); the user's typing and the
    // calculator's commit go to change (commit, when given, takes the commit).
    CalcBox* addInput(const QString& control, std::function<QString()> value,
                      std::function<void(const QString&)> change, std::function<void(const QString&)> commit = {});
    // A read-only box fpdsinput(index) showing value().
    NumberBox* addShown(int index, std::function<QString()> value);
    // A group of shown values in feet, one row per caption and box index.
    QGroupBox* feetGroup(const QString& title, std::initializer_list<std::pair<QString, int>> rows);
    // Lays the page out with its right-hand groups above the Size group, and shows
    // the editor's values; the last step of a page's constructor.
    void layOut(std::initializer_list<QWidget*> rightGroups, int rightStretch);

    // What the page shows beyond the shared boxes (labels, check boxes).
    virtual void refreshOwn() {}
    // Runs after every load.
    virtual void loaded() {}
    // Shows the editor's values.
    void refresh();
    bool refreshing() const { return m_refreshing; }

private:
    struct Input {
        CalcBox* box;
        std::function<QString()> value;
    };
    struct Shown {
        int index;
        NumberBox* box;
        std::function<QString()> value;
    };

    std::unique_ptr<FittedDuctEditor> m_editor;
    FittingFamilyView* m_view;
    QLabel* m_title;
    QComboBox* m_name;
    QComboBox* m_material;
    CalcBox* m_quantity = nullptr;
    CalcBox* m_height = nullptr;
    std::vector<Input> m_inputs;
    std::vector<Shown> m_shown;
    bool m_built = false;
    bool m_refreshing = false;
};

} // namespace plenara
