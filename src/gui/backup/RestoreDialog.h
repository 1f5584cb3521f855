#pragma once
// frmRestore: the restore dialog. Browse lists an archive and offers the groups it
// holds; Restore puts the ticked groups back, all or nothing (RestoreRun), and the
// program's state is reloaded after a restore that worked.
#include "backup/FileChooser.h"
#include "backup/ZipComponent.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace plenara {

class ProgressPanel;

class frmRestore : public QDialog, public ZipEvents {
    Q_OBJECT
public:
    explicit frmRestore(QWidget* parent = nullptr, std::unique_ptr<ZipComponent> zip = {},
                        std::unique_ptr<FileChooser> chooser = {});
    ~frmRestore() override;

    // 0 Restore, 1 Close, 2 Select All, 3 Select None, 4 Browse.
    void vbtexport_Click(int index);
    bool BoxesChecked() const;

    ZipComponent& zip() { return *m_zip; }
    bool PasswordReqd() const { return m_passwordReqd; }
    bool running() const { return m_running; }
    QCheckBox* chkBackup(int i) const { return m_chkBackup[i]; }
    QPushButton* vbtexport(int i) const { return m_buttons[i]; }
    QLabel* lblFile() const { return m_lblFile; }
    QLabel* lblPW() const { return m_lblPW; }
    QLineEdit* txtPWBox() const { return m_txtPWBox; }
    QGroupBox* groupsFrame() const { return m_groups; }
    QGroupBox* passwordFrame() const { return m_passwordFrame; }
    ProgressPanel* frameProgress() const { return m_progress; }

    // ZipEvents
    void FileStatus(const QString& name) override;
    void GlobalStatus(qint64 total, qint64 done, int percent) override;
    void InsertDisk(int disk, bool& goOn) override;
    void SkippingFile(const QString& name, bool encrypted, int reason) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void browse();
    void restore();
    void colourPasswordBox();
    void showProgress(bool shown);

    std::unique_ptr<ZipComponent> m_zip;
    std::unique_ptr<FileChooser> m_chooser;
    QString m_archive;
    bool m_passwordReqd = false;
    bool m_running = false;
    bool m_focusPassword = false;

    QStackedWidget* m_cover;
    ProgressPanel* m_progress;
    QLabel* m_lblFile;
    QGroupBox* m_groups;
    QCheckBox* m_chkBackup[3];
    QGroupBox* m_passwordFrame;
    QLabel* m_lblPW;
    QLabel* m_lblPWBox;
    QLineEdit* m_txtPWBox;
    QPushButton* m_buttons[5];
};

} // namespace plenara
