#pragma once
// frmBackup: the backup dialog with its groups, its options panel and the progress
// panel. The run itself is window-free (BackupRun); the dialog shows its state and
// answers the archive component's events.
#include "backup/BackupRun.h"
#include "backup/FileChooser.h"
#include "backup/ZipComponent.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace plenara {

class ProgressPanel;
class SecretStore;

class frmBackup : public QDialog, public BackupView, public ZipEvents {
    Q_OBJECT
public:
    // zip and chooser default to libzip and the desktop's dialogs; store to the
    // secret store in use.
    explicit frmBackup(QWidget* parent = nullptr, std::unique_ptr<ZipComponent> zip = {},
                       std::unique_ptr<FileChooser> chooser = {}, SecretStore* store = nullptr);
    ~frmBackup() override;

    // The button array: 0 Backup, 1 Close, 2 Select All, 3 Select None, 4 Options,
    // 6 Save Default.
    void vbtexport_Click(int index);
    void chkPW_Click();
    void optSave_Click();

    BackupRun& run() { return *m_run; }
    ZipComponent& zip() { return *m_zip; }
    bool running() const { return m_running; }

    QCheckBox* chkBackup(int i) const { return m_chkBackup[i]; }
    QPushButton* vbtexport(int i) const { return m_buttons[i]; }
    QCheckBox* chkPW() const { return m_chkPW; }
    QLineEdit* txtPW(int i) const { return m_txtPW[i]; }
    QLabel* lblPW(int i) const { return m_lblPW[i]; }
    QCheckBox* chkSpan() const { return m_chkSpan; }
    QCheckBox* chkVerify() const { return m_chkVerify; }
    QRadioButton* optSave(int i) const { return m_optSave[i]; }
    QWidget* Frame2() const { return m_frame2; }
    QWidget* Frame3() const { return m_frame3; }
    ProgressPanel* frameProgress() const { return m_progress; }

    // BackupView
    void showProgress(bool shown) override;
    void setStep(const QString& text) override;
    // ZipEvents
    void FileStatus(const QString& name) override;
    void GlobalStatus(qint64 total, qint64 done, int percent) override;
    void InsertDisk(int disk, bool& goOn) override;
    void SkippingFile(const QString& name, bool encrypted, int reason) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    BackupOptions options() const;
    bool passwordsDiffer() const;
    bool emptyPassword() const;

    std::unique_ptr<ZipComponent> m_zip;
    std::unique_ptr<FileChooser> m_chooser;
    std::unique_ptr<BackupRun> m_run;
    SecretStore* m_store;
    bool m_running = false;

    QStackedWidget* m_cover;   // the dialog or the progress panel
    QStackedWidget* m_top;     // the groups or Frame2
    QStackedWidget* m_buttonRow; // Backup, Select All, Select None or Frame3
    QWidget* m_frame2;
    QWidget* m_frame3;
    ProgressPanel* m_progress;
    QCheckBox* m_chkBackup[3];
    QPushButton* m_buttons[7] = {};
    QCheckBox* m_chkPW;
    QLineEdit* m_txtPW[2];
    QLabel* m_lblPW[2];
    QCheckBox* m_chkSpan;
    QCheckBox* m_chkVerify;
    QRadioButton* m_optSave[2];
};

} // namespace plenara
