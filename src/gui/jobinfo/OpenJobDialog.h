#pragma once
// frmOpen, "Plenara - File Open": finds a saved job of the job database, opens it
// as the open job (after the question the program's close asks about unsaved
// work) or deletes it. Modal over the main window; deleted when it closes.
#include <QDialog>

class QPushButton;

namespace plenara {

class JobListWidget;

class frmOpen : public QDialog {
    Q_OBJECT
public:
    explicit frmOpen(QWidget* parent = nullptr);

    // Shows a new dialog, modal for the application, and returns at once.
    static frmOpen* showOpen(QWidget* parent);

    JobListWidget* jobList() const { return m_list; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }

    // 0 Search, 1 Open, 2 Cancel, 3 Delete.
    void vaOpen_Click(int index);

private:
    void openCurrent();
    void deleteCurrent();

    JobListWidget* m_list;
    QPushButton* m_open;
    QPushButton* m_delete;
    QPushButton* m_cancel;
};

} // namespace plenara
