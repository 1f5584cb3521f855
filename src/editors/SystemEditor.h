#pragma once
// The system editor without its window (frmSystem): the blower's external static
// pressure and airflow, the twelve component pressure losses, and from them the
// component losses (CPL), the available static pressure (ASP = ESP - CPL), the
// system's longest total effective length (TEL) and the design friction rate
// (FR = ASP x 100 / TEL, 3 decimals); the installed runout airflows below the
// system; and the system of the load program's job that this system serves.
// A system without a friction rate (FrictionRateOf: a TEL or ASP not above 0, or a
// rate that rounds to 0) shows an empty FR box, and a line says why in the words
// of its design-data page. A system whose
// path passes 32767 ft shows what is stored without TEL and FR, and refuses a
// change of its boxes until the path is shortened.
#include "NodeEditor.h"
#include "sizing/DuctSize.h"

#include <array>
#include <functional>

namespace plenara {

// The job check's list rebuilt after every system save (Generate). It does nothing
// until the job check plugs itself in here; its failures are logged and the save
// stands.
std::function<bool()>& JobCheckGenerateHook();

class SystemEditor : public NodeEditor {
public:
    // The list's text until a load-program system is chosen or loaded.
    static const QString SelectSystem;
    // Captions of the component loss boxes fpDS3(5) to fpDS3(16), stored in sp5 to sp16.
    static const std::array<const char*, 12> LossCaptions;

    SystemEditor();

    // cmbduct(0): the linked load-program system and the systems of the linked job.
    QString loadSystem = SelectSystem;
    // The systems of the load job the snapshots read (LinkedLoadJob); without it (no
    // link, a file that does not open, no such job) only the system the row keeps.
    QStringList loadSystems;
    // fpDS3(3) ESP, fpDS3(4) blower CFM, fpDS3(5..16) component losses.
    std::array<QString, 17> fpDS3;
    // fptduct(0) CPL, (1) TEL, (2) ASP, (3) FR, (4) Supply Side, (5) Design CFM,
    // (6) Return Side, (7) Installed System CFM.
    std::array<QString, 8> fptduct;

    // A calculator box changed (typed or committed): CPL, ASP, TEL and FR again, then
    // SaveNode unless a node is being loaded. Refused while no system is loaded, and
    // while the system's path is past 32767 ft.
    void fpDS3_Change(int index, const QString& text);
    // A load-program system was chosen from the list: its design airflow is shown
    // and the row takes both at once (takeText). Refused for a name the list does not
    // offer, and once the job is linked to another load job than the list was read
    // from, or that job no longer holds the system.
    void cmbduct_Click(const QString& name);
    // The list's text was typed: into the row at once (takeText).
    void setLoadSystemText(const QString& text);
    // Why a total of the system's ducts is not shown: a stored length on its paths or
    // a runout's airflow too large a number to hold; empty when every one reads.
    const QString& sumsNotice() const { return m_sumsNotice; }
    // While the job is linked to no load job and the system keeps a load system, or
    // runouts keep the load job they were given rooms from: that the job is not
    // linked, and how to link it again (NotLinkedLoadText). While the load job it is
    // linked to cannot be read (the file does not open, or holds no job of that
    // number): that, in the snapshots' words. Empty otherwise.
    const QString& linkNotice() const { return m_linkNotice; }
    // Why the system has no friction rate, and what gives it one (the line its
    // design-data page prints); empty when FR is shown or a line above says why not.
    const QString& frictionNotice() const { return m_frictionNotice; }

protected:
    void fillFromRow(const Row& row, bool saved) override;
    QList<QPair<QString, QVariant>> columnsToWrite() const override;
    bool saveBlocked() const override;
    void afterSave() override;
    void emptyUnloaded() override;
    QString unreadableLine(const QString& column, const QString& box) const override;

private:
    // FR from the ASP as its box shows it and a TEL (FrictionRateOf): the rounded
    // text, or empty with its line when there is no friction rate.
    void showFrictionRate(const QString& asp, int tel);
    // No FR, for a reason another line tells (a value too large to hold).
    void clearFrictionRate();
    // Box k shows empty for a stored value that cannot be read, and nothing new was typed.
    bool pending(int k) const;
    // The list, its text and the Design CFM, and the link's line.
    void readLoadSystems(const Row& row, bool saved);
    // The airflow sums, and the path's length that cannot be read, with their line.
    void readSums(const UnreadableValue& path);

    QString m_sumsNotice;
    QString m_linkNotice;
    QString m_listJob; // the load job the list was read from; empty: the row's system only
    QString m_frictionNotice;
    bool m_pathUnknown = false;
};

} // namespace plenara
