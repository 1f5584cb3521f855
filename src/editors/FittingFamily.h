#pragma once
// The fitting family of a duct editor without its window: the picker, the group
// list, the pictures, the quantity and "Selected Fitting TEL" boxes, the fitting
// list with its add and remove, and the state they keep. The four duct editors
// differ only by the member's row below and by what their editor does after a change
// of the list (FittingFamilyHost).
#include "editors/FittingCatalogue.h"
#include "editors/FittingList.h"
#include "editors/FittingPicker.h"

#include <QList>
#include <QObject>

namespace plenara {

// How one duct editor carries the family.
struct FamilyMember {
    enum class Resize { Grid, Picker, None };
    QString form;              // "frmTrunk" ...
    QString table;             // the catalogue table
    QString quantityBox;       // the quantity box's control name
    QString quantityCaption;
    int columns;               // list columns
    int idCell;                // cell a list click reads the ID from
    bool elNotAvailableForCalc; // "NA" in the EL box for a calculated junction fitting
    bool addNeedsNode;          // the add does nothing while no node is shown
    bool clickUsesPressedRow;   // a click takes the row remembered at mouse-down
    Resize resize;
    bool suppressWholeLoad;     // SuppressEvents over the picker's set-up too

    // The row of a form name ("frmTrunk", "frmRunout", "frmreturntnk",
    // "frmReturnRout"); nullptr for any other.
    static const FamilyMember* of(const QString& form);
    static const FamilyMember& supplyTrunk();
};

// What the family asks of its editor.
class FittingFamilyHost {
public:
    virtual ~FittingFamilyHost() = default;
    virtual QString nodeKey() const = 0; // txtID
    virtual void SaveNode() = 0;
    virtual void CalcTEL() = 0;
    // The editor's reaction to a change of the list, between CalcTEL and SaveNode
    // (the trunks size again through their airflow box).
    virtual void listChanged(bool removal) = 0;
    // Return runout: refreshes its trunk's flow ratios before an add.
    virtual void beforeAdd() {}
    // Return runout: a calculated junction fitting. True when the editor handled it.
    virtual bool addCalculated(const FittingRecord& r) { Q_UNUSED(r) return false; }
    virtual bool removeCalculated(int row) { Q_UNUSED(row) return false; }
};

struct GroupEntry {
    QString label;
    qint64 firstId = 0;
};

class FittingFamily : public QObject {
    Q_OBJECT
public:
    FittingFamily(const FamilyMember& member, FittingFamilyHost& host, QObject* parent = nullptr);

    const FamilyMember& member() const { return m_member; }
    FittingPicker& picker() { return m_picker; }
    const FittingPicker& picker() const { return m_picker; }
    FittingList& list() { return m_list; }
    const FittingList& list() const { return m_list; }

    // Hands the picker its set-up and fills the group list; the first group's
    // pictures are shown. False (logged) when the catalogue could not be read;
    // SuppressEvents is back as it was either way.
    bool Form_Load();

    // The picker reported a selection ("" or "IDText": nothing selected).
    void dd_SelectionChanged(const QString& id);
    // A group list entry was chosen.
    void groupChosen(int entry);
    // A hot spot of the group picture was clicked.
    void FXImage1_HotSpotClick(const QString& name);
    // vbtrun(1) and vbtrun(2).
    void addFitting();
    void removeFitting();
    // The grid: a mouse button went down on a row (0 = header), then the click.
    // The list shows the remembered row as selected while it is a fitting row.
    void vsIL_MouseDown(int row);
    void vsIL_Click(int row);

    // LoadNode's part: empty the list to its header. The row pressed on the duct
    // shown before is forgotten, so that Remove never takes a row of this duct that
    // nobody pressed.
    void resetList()
    {
        m_list.reset();
        m_clickedRow = 0;
        emit changed();
    }
    // LoadNode's closing replay of the picker's selection.
    void replaySelection() { dd_SelectionChanged(m_picker.SelectedID()); }
    void setGroupText(const QString& text) { m_groupText = text; emit changed(); }
    void setQuantity(const QString& text) { m_quantity = text; }
    void setSelectedTel(const QString& text) { m_elText = text; emit changed(); }
    void listLoaded() { emit changed(); }

    // What the window shows.
    QString lblType() const { return m_label; }
    QString quantity() const { return m_quantity; }
    QString selectedTel() const { return m_elText; }
    QString groupText() const { return m_groupText; }
    const QList<GroupEntry>& groups() const { return m_groups; }
    QString groupPicture() const { return m_groupPicture; }
    QString hotSpotMap() const { return m_hotSpotMap; }
    QString fittingPicture() const { return m_fittingPicture; }
    qint64 SelectedFittingID() const { return m_selectedFittingId; }
    int ClickedFittingRow() const { return m_clickedRow; }

    static QString nothingSelected() { return QStringLiteral("Nothing selected."); }

signals:
    // Something the window shows has changed.
    void changed();

private:
    void showGroupPictures(const FittingRecord& r, const QString& label);
    void showFittingPicture(const FittingRecord& r, const QString& label);
    void afterListChange(bool removal);

    const FamilyMember& m_member;
    FittingFamilyHost& m_host;
    FittingCatalogue m_catalogue;
    FittingPicker m_picker;
    FittingList m_list;

    QString m_label = nothingSelected();
    QString m_quantity = QStringLiteral("1");
    QString m_elText;
    QString m_groupText;
    QList<GroupEntry> m_groups;
    QString m_groupPicture, m_hotSpotMap, m_fittingPicture;
    qint64 m_selectedFittingId = 0;
    int m_clickedRow = 0;
};

} // namespace plenara
