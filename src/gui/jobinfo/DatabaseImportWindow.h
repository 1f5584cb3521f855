#pragma once
// frmDatabases, "Plenara - Upgrade Database Import": at the first start of a new
// major version, before any database is open, offers the job and settings
// databases of an earlier version's data folder (or one the user picks). Import or
// "NOT an Upgrade" records the per-user setting and continues the start-up; closing
// the window otherwise ends the program.
#include <QWidget>
#include <functional>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace plenara {

class frmDatabases : public QWidget {
    Q_OBJECT
public:
    explicit frmDatabases(std::function<void()> continueStartup, QWidget* parent = nullptr);

    // Tries a folder as the folder box's folder; LocationError is false when it was taken.
    void DatabaseLocationCheck(bool& LocationError, const QString& PathCheck);
    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdImportDatabases_Click();
    void cmdNotUpgrade_Click();

    QString folder() const { return m_folder; }
    bool dialogDone() const { return m_done; }
    QWidget* upgradePanel() const { return m_pnlUpgrade; }
    QWidget* importPanel() const { return m_pnlImport; }
    QWidget* browsePanel() const { return m_pnlBrowse; }
    QLabel* pathLabel() const { return m_pnlPath; }
    QLabel* fileListing(int index) const { return m_listing[index]; }
    QLineEdit* folderBox() const { return m_dirBox; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* notUpgradeButton() const { return m_notUpgrade; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Takes the folder when it is one that can be read; showInBox writes it into the
    // folder box (not while the user types there).
    bool takeFolder(const QString& path, bool showInBox);
    void Dir1_Change();
    void enableImport();

    std::function<void()> m_continue;
    bool m_done = false;
    QString m_folder;
    QWidget* m_pnlUpgrade;
    QWidget* m_pnlImport;
    QWidget* m_pnlBrowse;
    QLabel* m_pnlPath;
    QLabel* m_listing[4];
    QLineEdit* m_dirBox;
    QTreeView* m_dirTree;
    QFileSystemModel* m_dirModel;
    QPushButton* m_browse;
    QPushButton* m_ok;
    QPushButton* m_import;
    QPushButton* m_notUpgrade;
};

} // namespace plenara
