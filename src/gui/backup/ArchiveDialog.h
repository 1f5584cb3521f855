#pragma once
// What the backup and restore dialogs share: the progress panel that covers the
// dialog while the archive component works, the check boxes of the groups, the
// button array whose clicks are trapped and do nothing while a run holds the
// databases closed, and the close box that waits for the run as well.
#include "backup/BackupArchive.h"
#include "backup/FileChooser.h"
#include "backup/ZipComponent.h"

#include <QDialog>
#include <array>
#include <memory>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace plenara {

class ProgressPanel;

class ArchiveDialog : public QDialog, public ZipEvents {
    Q_OBJECT
public:
    ~ArchiveDialog() override;

    // A click of button index of the array: the dialog's action, trapped; nothing
    // while a run is going on.
    void vbtexport_Click(int index);

    ZipComponent& zip() { return *m_zip; }
    bool running() const { return m_running; }
    QCheckBox* chkBackup(int i) const { return m_chkBackup[size_t(i)]; }
    QPushButton* vbtexport(int i) const { return m_buttons[size_t(i)]; }
    ProgressPanel* frameProgress() const { return m_progress; }

    // ZipEvents
    void FileStatus(const QString& name) override;
    void GlobalStatus(qint64 total, qint64 done, int percent) override;

protected:
    // zip and chooser default to libzip and the desktop's dialogs.
    ArchiveDialog(const QString& formName, const QString& title, const QString& progressTitle, QWidget* parent,
                  std::unique_ptr<ZipComponent> zip, std::unique_ptr<FileChooser> chooser);

    // The action of button index.
    virtual void buttonClick(int index) = 0;
    // Puts things right after an action failed, before the failure is logged.
    virtual void clickFailed() {}

    FileChooser& chooser() { return *m_chooser; }
    // Set while a run holds the databases closed (through FlagGuard).
    bool& runningFlag() { return m_running; }

    // The dialog under the progress panel.
    QWidget* page() const { return m_page; }
    QVBoxLayout* pageLayout() const { return m_pageLayout; }
    // The dialog's name in large bold letters.
    static QLabel* titleLabel(const QString& text, QWidget* parent);
    // Button index of the array (vbtexport<index>); its click runs vbtexport_Click.
    QPushButton* addButton(int index, const QString& caption, QWidget* parent = nullptr);
    // The check boxes of the groups (chkBackup<i>) into frame's layout.
    void addGroupBoxes(QWidget* frame, QBoxLayout* layout);
    const std::array<QCheckBox*, BackupGroupCount>& groupBoxes() const { return m_chkBackup; }

    void showProgress(bool shown);
    // "Skipping file: ..." with the component's reason.
    void showSkipped(const QString& name, int reason);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QString m_formName;
    std::unique_ptr<ZipComponent> m_zip;
    std::unique_ptr<FileChooser> m_chooser;
    bool m_running = false;

    QStackedWidget* m_cover; // the dialog or the progress panel
    QWidget* m_page;
    QVBoxLayout* m_pageLayout;
    ProgressPanel* m_progress;
    std::array<QCheckBox*, BackupGroupCount> m_chkBackup{};
    std::array<QPushButton*, 7> m_buttons{};
};

} // namespace plenara
