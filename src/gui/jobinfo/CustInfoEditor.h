#pragma once
// frmCustInfo: the editor page of the node "custinfo". It shows and writes the open
// job's customer row, holds the job number box from which the job store takes the
// number, and carries the Import button with the panel that links the job to a
// job of the load program and copies its customer.
#include "gui/common/EditorPage.h"
#include "jobinfo/CustomerRow.h"

#include <QDate>
#include <QLineEdit>
#include <QMap>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace plenara {

class JobListWidget;
class StatusLine;
struct LoadProgramCustomer;

// The job number box ("Job#:"). Leaving it with a number that holds a quote or a
// control character empties it, keeps the focus and says why.
class JobNumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit JobNumberBox(QWidget* parent = nullptr);

signals:
    // Leaving the box with a refused number emptied it.
    void emptied();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refuse();
};

// The date box: shows and takes "MM/dd/yyyy".
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    void setDate(const QDate& date);
    // A stored text that is no date: shown whole from its start, the box as wide
    // as the text needs.
    void setStoredText(const QString& text);
    // Invalid when the box is empty or its text is no date.
    QDate date() const;

private:
    void fit(const QString& text);
};

class frmCustInfo : public EditorPage, public CustomerBoxes {
    Q_OBJECT
public:
    explicit frmCustInfo(QWidget* parent = nullptr);

    // Fills the boxes from the working customer row; with no row nothing changes.
    // Never touches the job number box. A failure is logged; the boxes stay.
    void LoadNode(QString& key) override;
    // Writes the boxes into the working customer row (adding it when missing).
    // A failure passes to the caller (the job save stops and says so).
    void SaveNode() override;
    // True while the boxes differ from what the page last loaded from or wrote to
    // the working row (or, before either, from the fresh empty page): an import not
    // written yet, or typing whose write failed.
    bool hasUnsavedEdits() const override;
    // The job loader's number: shown, cut as the box holds it (the loader tells of a
    // cut once the page shows the job), and counted as stored.
    void setLoadedJobNumber(const QString& number);
    // A refused number taken out of the box: the working row follows, as it follows
    // the box's own check.
    void emptyJobNumber();

    // The boxes other parts read.
    QString txtcust(int index) const override;
    QDate customerDate() const override;
    CustomerRecord customerRecord() const override;
    void setTxtcust(int index, const QString& text);
    void setCustomerRecord(const CustomerRecord& record);

    JobNumberBox* jobNumberBox() const { return m_job; }
    DateBox* dateBox() const { return m_date; }
    QLineEdit* box(int index) const { return m_boxes.value(index); }
    QPlainTextEdit* notesBox() const { return m_notes; }
    QPushButton* importButton() const { return m_import; }
    QGroupBox* selectPanel() const { return m_panel; }
    JobListWidget* jobList() const { return m_list; }
    QPushButton* useCurrentButton() const { return m_useCurrent; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* closeButton() const { return m_close; }
    // The page's line: typing that could not be written.
    StatusLine* statusLine() const { return m_line; }

    // The Import button and the panel's buttons (Search 0, Use Current Job 1,
    // Select 2, Close 3).
    void vbtnav_Click(int index);
    void vaOpen_Click(int index);

    // True while typing whose write failed is not in the working row: the line says
    // so, and the page tries the write again every RetryMs while it is on screen.
    bool pending() const { return m_pending && hasUnsavedEdits(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void copyCustomer(const CustomerRecord& from);
    // Fills the page from a load-program job: an empty page at once, one that holds
    // data only on the user's Yes to what would change. False when the user kept it.
    bool takeCustomer(const LoadProgramCustomer& from, const QString& number, const QString& source, bool linked);
    void keepAsStored();
    // A box was typed in: the working row takes the page at once, as a node page's
    // row takes a number at every key, so that a crash loses no more than the last
    // key. A write that fails keeps the page, says so on the page's line and leaves
    // the page pending. A key waits at most KeyBusyWaitMs for another program's
    // lock, and not at all while an earlier key is pending.
    void typed();
    // Writes the page into the working row as typing does, waiting at most waitMs
    // for another program's lock. True when written.
    bool writeTyped(int waitMs);
    // The pending typing tried again.
    void retry();
    // The page is in its row (written or loaded): nothing is pending.
    void settled();
    // Puts a number into the Job# box; one longer than the box holds is told, and so
    // is another saved job's number unless the caller has said it.
    void takeJobNumber(const QString& number, bool takenSaid);

    DateBox* m_date;
    JobNumberBox* m_job;
    QPushButton* m_import;
    QMap<int, QLineEdit*> m_boxes;
    QPlainTextEdit* m_notes;
    QGroupBox* m_customerFrame;
    QGroupBox* m_panel;
    JobListWidget* m_list;
    QPushButton* m_useCurrent;
    QPushButton* m_select;
    QPushButton* m_close;
    StatusLine* m_line;
    CustomerRecord m_stored; // what the row holds as far as the page knows
    QString m_storedJob;
    bool m_filling = false; // the page itself fills the notes box
    // The typing added the working row to a job that had none; the page as it was
    // before, to which typing back takes the row away again.
    bool m_rowByTyping = false;
    CustomerRecord m_beforeRow;
    QString m_beforeRowJob;
    bool m_pending = false;
    QTimer* m_retry;
};

} // namespace plenara
