#pragma once
// frmBackup: the backup dialog with its groups, its options panel and the progress
// panel. The run itself is window-free (BackupRun); the dialog shows its state and
// answers the archive component's events.
#include "ArchiveDialog.h"
#include "backup/BackupRun.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace plenara {

class SecretStore;

class frmBackup : public ArchiveDialog, public BackupView {
    Q_OBJECT
public:
    // zip and chooser default to libzip and the desktop's dialogs; store to the
    // secret store in use.
    explicit frmBackup(QWidget* parent = nullptr, std::unique_ptr<ZipComponent> zip = {},
                       std::unique_ptr<FileChooser> chooser = {}, SecretStore* store = nullptr);
    ~frmBackup() override;

    void chkPW_Click();
    void optSave_Click();

    BackupRun& run() { return *m_run; }

    QCheckBox* chkPW() const { return m_chkPW; }
    QLineEdit* txtPW(int i) const { return m_txtPW[i]; }
    QLabel* lblPW(int i) const { return m_lblPW[i]; }
    QCheckBox* chkSpan() const { return m_chkSpan; }
    QCheckBox* chkVerify() const { return m_chkVerify; }
    QRadioButton* optSave(int i) const { return m_optSave[i]; }
    QWidget* Frame2() const { return m_frame2; }
    QWidget* Frame3() const { return m_frame3; }

    // BackupView
    void showProgress(bool shown) override { ArchiveDialog::showProgress(shown); }
    void setStep(const QString& text) override;
    // ZipEvents
    void InsertDisk(int disk, bool& goOn) override;
    void SkippingFile(const QString& name, bool encrypted, int reason) override;

protected:
    // The button array: 0 Backup, 1 Close, 2 Select All, 3 Select None, 4 Options,
    // 6 Save Default.
    void buttonClick(int index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    BackupOptions options() const;
    bool passwordsDiffer() const;
    bool emptyPassword() const;

    std::unique_ptr<BackupRun> m_run;
    SecretStore* m_store;

    QStackedWidget* m_top;       // the groups or Frame2
    QStackedWidget* m_buttonRow; // Backup, Select All, Select None or Frame3
    QWidget* m_frame2;
    QWidget* m_frame3;
    QCheckBox* m_chkPW;
    QLineEdit* m_txtPW[2];
    QLabel* m_lblPW[2];
    QCheckBox* m_chkSpan;
    QCheckBox* m_chkVerify;
    QRadioButton* m_optSave[2];
};

} // namespace plenara
