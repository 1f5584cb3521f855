#pragma once
// The list of saved jobs shared by the customer import's panel and the open-job
// dialog: "Search by:" with its three options, the search text, "&Search" and the
// grid of "Customer", "Job" and "Consultant".
#include "TextWidths.h"
#include "jobinfo/JobList.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace plenara {

class Db;

class JobListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setRows(std::vector<JobListRow> rows);
    void removeJobRow(int row);
    const JobListRow& at(int row) const { return m_rows[size_t(row)]; }

private:
    std::vector<JobListRow> m_rows;
};

class JobListWidget : public QWidget {
    Q_OBJECT
public:
    // The list reads db (the job database or the load program's); module names the
    // window in the error log. failureText words a failed fill; it is called inside
    // the catch, so that it can tell the failure by its kind.
    JobListWidget(Db& db, const QString& module, std::function<QString()> failureText, QWidget* parent = nullptr);

    QRadioButton* option(int index) const { return m_options[index]; }
    QLineEdit* searchBox() const { return m_search; }
    QPushButton* searchButton() const { return m_searchButton; }
    QTableView* grid() const { return m_grid; }
    JobListModel* model() const { return m_model; }
    // The row of buttons under the search box; the import adds its own beside Search.
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // The failure of the last fill, shown in the list's place; hidden after a fill.
    QLabel* note() const { return m_note; }

    SearchBy searchBy() const;
    // Fills the list again from the options and the search text. A failing statement
    // is logged and told, in a message and on the note; the list is left empty, so
    // that no earlier list passes for what is stored. True when filled.
    bool fill();
    // The job number of the current row; the empty text when no job row is current.
    QString currentJob() const;
    bool hasCurrentJob() const;
    void removeCurrentRow();

signals:
    void rowDoubleClicked();

private:
    void fitColumns();

    Db& m_db;
    QString m_module;
    QRadioButton* m_options[3];
    QLineEdit* m_search;
    QPushButton* m_searchButton;
    QHBoxLayout* m_buttons;
    QTableView* m_grid;
    JobListModel* m_model;
    std::function<QString()> m_failureText;
    QLabel* m_note;
    std::optional<TextWidths> m_widths; // kept while the grid's font stays
};

} // namespace plenara
