#pragma once
// frmRestore: the restore dialog. Browse lists an archive and offers the groups it
// holds; Restore puts the ticked groups back, all or nothing (RestoreRun), and the
// program's state is reloaded after a restore that worked.
#include "ArchiveDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace plenara {

class frmRestore : public ArchiveDialog {
    Q_OBJECT
public:
    explicit frmRestore(QWidget* parent = nullptr, std::unique_ptr<ZipComponent> zip = {},
                        std::unique_ptr<FileChooser> chooser = {});
    ~frmRestore() override;

    bool BoxesChecked() const;

    bool PasswordReqd() const { return m_passwordReqd; }
    QLabel* lblFile() const { return m_lblFile; }
    QLabel* lblPW() const { return m_lblPW; }
    QLineEdit* txtPWBox() const { return m_txtPWBox; }
    QGroupBox* groupsFrame() const { return m_groups; }
    QGroupBox* passwordFrame() const { return m_passwordFrame; }

    // ZipEvents
    void InsertDisk(int disk, bool& goOn) override;
    void SkippingFile(const QString& name, bool encrypted, int reason) override;

protected:
    // The button array: 0 Restore, 1 Close, 2 Select All, 3 Select None, 4 Browse.
    void buttonClick(int index) override;
    // The progress panel goes and the databases are opened again.
    void clickFailed() override;

private:
    void browse();
    void restore();
    void colourPasswordBox();
    // The password frame, its label saying text.
    void showPasswordFrame(bool enabled, const QString& text);

    QString m_archive;
    bool m_passwordReqd = false;
    bool m_focusPassword = false;

    QLabel* m_lblFile;
    QGroupBox* m_groups;
    QGroupBox* m_passwordFrame;
    QLabel* m_lblPW;
    QLabel* m_lblPWBox;
    QLineEdit* m_txtPWBox;
};

} // namespace plenara
