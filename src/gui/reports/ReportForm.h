#pragma once
// frmReports: the report form. Its load recalculates the whole job and lists the
// systems; Preview and Print hand the choices to the report run.
#include "gui/reports/ReportRunner.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace plenara {

class frmReports : public QDialog {
    Q_OBJECT
public:
    using Runner = std::function<void(const ReportChoice&, ReportOutput, QWidget*)>;
    explicit frmReports(QWidget* parent = nullptr, Runner runner = RunReports);

    // Writes the page on screen, recalculates the job, shows the page again from the
    // recalculated rows and fills the list. False when the page could not be written
    // or the recalculation failed: the job is as it was, the user has been told, and
    // the form is not to be shown.
    bool Form_Load();

    // 0 "Preview Reports", 1 "Print Reports", 2 "Close".
    void vaBtn1_Click(int index);
    // The choices as the form holds them.
    ReportChoice choice() const;

    // Indexes 0 (summaries), 4 (breakdowns), 6 (cover sheet), 8 (summary form).
    QCheckBox* chkReport(int index) const;
    QListWidget* lstsys() const { return m_list; }
    QPushButton* vaBtn1(int index) const { return m_buttons[index]; }

private:
    Runner m_runner;
    QCheckBox* m_cover;
    QCheckBox* m_summaries;
    QCheckBox* m_breakdowns;
    QCheckBox* m_summaryForm;
    QListWidget* m_list;
    QPushButton* m_buttons[3];
};

} // namespace plenara
