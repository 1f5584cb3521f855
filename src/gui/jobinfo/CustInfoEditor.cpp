#include "CustInfoEditor.h"
#include "JobListWidget.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/Errors.h"
#include "core/Prompter.h"
#include "core/TextTests.h"
#include "core/Trap.h"
#include "editors/CfmSnapshot.h"
#include "editors/NodeEditor.h"
#include "jobinfo/LoadProgramLink.h"
#include "tree/JobStore.h"
#include "tree/TreeState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace plenara {

namespace {

const QString custForm = QStringLiteral("frmCustInfo");
const QString dateFormat = QStringLiteral("MM/dd/yyyy");

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// tempjob holds 50 characters (code points). QLineEdit's own limit counts UTF-16
// units and cuts anywhere, leaving half an emoji or a letter without its accent;
// this keeps of what was just typed or pasted the longest start that fits and ends
// where a character the user sees ends. What was typed lies between the text the
// box held before and the cursor.
class JobNumberLimit : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        if (!JobNumberTooLong(input)) {
            m_held = input;
            return Acceptable;
        }
        qsizetype start = 0;
        const qsizetype common = std::min<qsizetype>(pos, m_held.size());
        while (start < common && input.at(start) == m_held.at(start))
            ++start;
        if (start > 0 && start < input.size() && input.at(start).isLowSurrogate() &&
            input.at(start - 1).isHighSurrogate())
            --start;
        const QString head = input.left(start);
        const QString tail = input.mid(pos);
        const int room = JobNumberLength - CodePointCount(head) - CodePointCount(tail);
        if (room < 0) { // the box held too much already: the whole text is cut
            input = CutJobNumber(input);
            pos = int(input.size());
        } else {
            const QString typed = CutAtCharacter(input.mid(start, pos - start), room);
            input = head + typed + tail;
            pos = int(head.size() + typed.size());
        }
        m_held = input;
        return Acceptable;
    }

private:
    mutable QString m_held; // the text as the box holds it
};

} // namespace

JobNumberBox::JobNumberBox(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("txtcust10"));
    setValidator(new JobNumberLimit(this));
}

void JobNumberBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or another window taking the focus is not the user leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (CheckJobNumber(text()) == JobNumberFault::Symbol) {
        clear();
        emit emptied();
        // After the focus change has settled: take the focus back, then say why.
        QMetaObject::invokeMethod(this, &JobNumberBox::refuse, Qt::QueuedConnection);
    }
}

void JobNumberBox::refuse()
{
    setFocus(Qt::OtherFocusReason);
    Message(JobNumberMessage(JobNumberFault::Symbol), Icon::None);
}

DateBox::DateBox(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("fpddate"));
    setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    setInputMask(QString());
    // No length limit: a stored text that is no date shows whole, so that saving
    // does not write it back cut.
}

void DateBox::setDate(const QDate& date)
{
    fit(QString());
    setText(date.isValid() ? date.toString(dateFormat) : QString());
}

void DateBox::setStoredText(const QString& text)
{
    fit(text);
    setText(text);
    setCursorPosition(0);
}

void DateBox::fit(const QString& text)
{
    // Up to thirty characters' room, so that the Job# box keeps its own on a laptop.
    const int width = qBound(WidthForText(this, QStringLiteral("00/00/0000")), WidthForText(this, text),
                             WidthForText(this, QString(30, QLatin1Char('0'))));
    setMinimumWidth(width);
    setMaximumWidth(width);
}

QDate DateBox::date() const
{
    const QString t = text().trimmed();
    QDate d = QDate::fromString(t, dateFormat);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    return d;
}

frmCustInfo::frmCustInfo(QWidget* parent)
    : EditorPage(custForm, parent), m_date(new DateBox(this)), m_job(new JobNumberBox(this)),
      m_import(new QPushButton(QStringLiteral("Import"), this)), m_notes(new QPlainTextEdit(this)),
      m_customerFrame(new QGroupBox(QStringLiteral("Customer Information"), this)),
      m_panel(new QGroupBox(QStringLiteral("Select"), this)), m_list(nullptr),
      m_useCurrent(new QPushButton(QStringLiteral("&Use Current Job"))),
      m_select(new QPushButton(QStringLiteral("Select"))), m_close(new QPushButton(QStringLiteral("Close"))),
      m_line(new StatusLine(this)), m_retry(new QTimer(this))
{
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, &frmCustInfo::retry);
    setWindowTitle(QStringLiteral("Customer Information"));
    auto* layout = new QVBoxLayout(this);

    // Top row: date, Import, job number.
    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("Date:"), m_date, this));
    m_date->setDate(QDate());
    top->addWidget(m_date);
    top->addStretch(1);
    m_import->setObjectName(QStringLiteral("vbtnav31"));
    top->addWidget(m_import);
    top->addStretch(1);
    top->addWidget(label(QStringLiteral("Job#:"), m_job, this));
    ReserveText(m_job, QStringLiteral("0000000000000"));
    top->addWidget(m_job);
    layout->addLayout(top);
    layout->addWidget(m_line);

    // The customer frame.
    m_customerFrame->setObjectName(QStringLiteral("Frame2"));
    auto* grid = new QGridLayout(m_customerFrame);
    auto makeBox = [this](int index) {
        auto* b = new QLineEdit(m_customerFrame);
        b->setObjectName(QStringLiteral("txtcust%1").arg(index));
        m_boxes.insert(index, b);
        return b;
    };
    auto wideRow = [&](int row, const QString& caption, int index) {
        QLineEdit* b = makeBox(index);
        grid->addWidget(label(caption, b, m_customerFrame), row, 0);
        grid->addWidget(b, row, 1, 1, 5);
    };
    wideRow(0, QStringLiteral("Customer Name:"), 0);
    wideRow(1, QStringLiteral("Address:"), 1);
    wideRow(2, QStringLiteral("Address:"), 2);
    {
        QLineEdit* city = makeBox(3);
        QLineEdit* state = makeBox(4);
        QLineEdit* zip = makeBox(5);
        grid->addWidget(label(QStringLiteral("City:"), city, m_customerFrame), 3, 0);
        grid->addWidget(city, 3, 1);
        grid->addWidget(label(QStringLiteral("State:"), state, m_customerFrame), 3, 2);
        grid->addWidget(state, 3, 3);
        grid->addWidget(label(QStringLiteral("Zip:"), zip, m_customerFrame), 3, 4);
        grid->addWidget(zip, 3, 5);
        QLineEdit* home = makeBox(6);
        QLineEdit* work = makeBox(7);
        grid->addWidget(label(QStringLiteral("Home Phone:"), home, m_customerFrame), 4, 0);
        grid->addWidget(home, 4, 1);
        grid->addWidget(label(QStringLiteral("Work Phone:"), work, m_customerFrame), 4, 2);
        grid->addWidget(work, 4, 3, 1, 3);
    }
    wideRow(5, QStringLiteral("Email:"), 8);
    wideRow(6, QStringLiteral("Sales Consultant:"), 11);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    auto* notesFrame = new QGroupBox(QStringLiteral("Installation Notes"), this);
    notesFrame->setObjectName(QStringLiteral("frameNotes"));
    m_notes->setObjectName(QStringLiteral("txtcust24"));
    (new QVBoxLayout(notesFrame))->addWidget(m_notes);

    // The panel lies over the customer frame and the top of the notes frame.
    m_panel->setObjectName(QStringLiteral("Frame4"));
    m_panel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(m_panel);
    m_list = new JobListWidget(app().CalorinDB, custForm, [] { return LoadProgramFailureText(); }, m_panel);
    m_useCurrent->setObjectName(QStringLiteral("vaOpen1"));
    m_list->buttonRow()->addWidget(m_useCurrent);
    panelLayout->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    m_select->setObjectName(QStringLiteral("vaOpen2"));
    m_close->setObjectName(QStringLiteral("vaOpen3"));
    bottom->addWidget(m_select);
    bottom->addWidget(m_close);
    panelLayout->addLayout(bottom);

    auto* body = new QGridLayout;
    body->addWidget(m_customerFrame, 0, 0);
    body->addWidget(notesFrame, 1, 0, 2, 1);
    body->addWidget(m_panel, 0, 0, 2, 1);
    body->setRowStretch(0, 0);
    body->setRowStretch(1, 1);
    body->setRowStretch(2, 2);
    layout->addLayout(body, 1);
    m_panel->raise();
    m_panel->hide();

    // The Search button is the list's own; the others act here.
    connect(m_import, &QPushButton::clicked, this, [this] { vbtnav_Click(31); });
    connect(m_useCurrent, &QPushButton::clicked, this, [this] { vaOpen_Click(1); });
    connect(m_select, &QPushButton::clicked, this, [this] { vaOpen_Click(2); });
    connect(m_close, &QPushButton::clicked, this, [this] { vaOpen_Click(3); });
    // Every key the user types reaches the working row.
    for (QLineEdit* b : m_boxes)
        connect(b, &QLineEdit::textEdited, this, &frmCustInfo::typed);
    connect(m_date, &QLineEdit::textEdited, this, &frmCustInfo::typed);
    connect(m_job, &QLineEdit::textEdited, this, &frmCustInfo::typed);
    connect(m_job, &JobNumberBox::emptied, this, &frmCustInfo::typed);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            typed();
    });

    m_date->setDate(QDate::currentDate());
    keepAsStored();
}

void frmCustInfo::keepAsStored()
{
    m_stored = customerRecord();
    m_storedJob = m_job->text();
}

bool frmCustInfo::hasUnsavedEdits() const
{
    return customerRecord() != m_stored || m_job->text() != m_storedJob;
}

void frmCustInfo::setLoadedJobNumber(const QString& number)
{
    m_job->setText(CutJobNumber(number));
    m_storedJob = m_job->text();
}

void frmCustInfo::emptyJobNumber()
{
    m_job->clear();
    // A step of the job store, not a key: it waits as its other writes do.
    writeTyped(BusyWaitMs);
}

void frmCustInfo::takeJobNumber(const QString& number, bool takenSaid)
{
    m_job->setText(CutJobNumber(number));
    // The box holds what tempjob holds; a longer number must not be cut unseen, nor
    // another job's taken without a word.
    if (takenSaid)
        TellJobNumberCut(number, false);
    else
        TellJobNumberTaken(number);
}

void frmCustInfo::LoadNode(QString& key)
{
    Q_UNUSED(key)
    TrapVoid(custForm, QStringLiteral("LoadNode()"), [this] {
        // A job without a customer row shows the empty customer a new job shows,
        // not the boxes of the job before it.
        CustomerRecord shown;
        shown.date = QDate::currentDate();
        if (const auto row = ReadWorkingCustomer(app().JobDB))
            shown = *row;
        setCustomerRecord(shown);
        m_stored = customerRecord();
        m_rowByTyping = false;
        settled();
    });
    if (app().tree)
        if (TreeNode* n = app().tree->find(QStringLiteral("custinfo")))
            app().tree->setSorted(n, true);
}

void frmCustInfo::SaveNode()
{
    WriteWorkingCustomer(app().JobDB, customerRecord(), m_job->text());
    keepAsStored();
    m_rowByTyping = false; // the page left keeps its row, as it always has
    settled();
}

void frmCustInfo::settled()
{
    m_pending = false;
    m_retry->stop();
    m_line->setText(QString());
}

void frmCustInfo::showEvent(QShowEvent* event)
{
    EditorPage::showEvent(event);
    if (pending())
        m_retry->start();
}

void frmCustInfo::hideEvent(QHideEvent* event)
{
    EditorPage::hideEvent(event);
    m_retry->stop();
}

void frmCustInfo::typed()
{
    writeTyped(pending() ? 0 : KeyBusyWaitMs);
}

void frmCustInfo::retry()
{
    if (!isVisible() || !pending()) {
        m_retry->stop();
        return;
    }
    // Never in the middle of another step (its own save writes the page), nor while
    // the user answers a question or picks from a menu.
    if (app().LoadingNode || treeState().SuppressEvents || treeState().RemovingItem ||
        app().JobDB.transactionOpen() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    try {
        writeTyped(KeyBusyWaitMs);
    } catch (...) {
        // Only with DebugMode on; a timer's slot lets nothing out.
    }
}

bool frmCustInfo::writeTyped(int waitMs)
{
    try {
        BusyWait wait(app().JobDB, waitMs);
        const CustomerRecord shown = customerRecord();
        const QString job = m_job->text();
        if (m_rowByTyping && shown == m_beforeRow && job == m_beforeRowJob) {
            // Typed back to a job without a customer: no row, and no question at
            // the exit about what is not there.
            DeleteWorkingCustomer(app().JobDB);
            m_rowByTyping = false;
        } else if (WriteWorkingCustomer(app().JobDB, shown, job) && !m_rowByTyping) {
            m_rowByTyping = true;
            m_beforeRow = m_stored;
            m_beforeRowJob = m_storedJob;
        }
        keepAsStored();
        settled();
        return true;
    } catch (...) {
        if (app().DebugMode)
            throw;
        // Logged when the typing first failed, not at every try after it.
        if (!pending())
            LogException(custForm, QStringLiteral("txtcust_Change()"));
        if (!hasUnsavedEdits()) {
            settled(); // typed back to what the row holds: nothing waits
            return false;
        }
        m_line->setText(NodeEditor::NotSavedLine());
        m_pending = true;
        if (isVisible() && !m_retry->isActive())
            m_retry->start();
        return false;
    }
}

QString frmCustInfo::txtcust(int index) const
{
    if (index == 10)
        return m_job->text();
    if (index == 24)
        return m_notes->toPlainText();
    QLineEdit* b = m_boxes.value(index);
    return b ? b->text() : QString();
}

void frmCustInfo::setTxtcust(int index, const QString& text)
{
    if (index == 10)
        m_job->setText(text);
    else if (index == 24) {
        FlagGuard filling(m_filling);
        m_notes->setPlainText(text);
    }
    else if (QLineEdit* b = m_boxes.value(index))
        b->setText(text);
}

QDate frmCustInfo::customerDate() const
{
    return m_date->date();
}

CustomerRecord frmCustInfo::customerRecord() const
{
    CustomerRecord r;
    r.date = m_date->date();
    // A text that is no date goes back as it stands, blanks included.
    if (!r.date.isValid() && !m_date->text().trimmed().isEmpty())
        r.dateText = m_date->text();
    for (int index : CustomerBoxIndices())
        SetCustomerBoxValue(r, index, txtcust(index));
    return r;
}

void frmCustInfo::setCustomerRecord(const CustomerRecord& record)
{
    if (record.date.isValid())
        m_date->setDate(record.date);
    else
        m_date->setStoredText(record.dateText);
    for (int index : CustomerBoxIndices())
        setTxtcust(index, CustomerBoxValue(record, index));
}

void frmCustInfo::copyCustomer(const CustomerRecord& from)
{
    // The nine fields of the load program; email, notes and date stay.
    for (int index : ImportedBoxIndices())
        setTxtcust(index, CustomerBoxValue(from, index));
}

bool frmCustInfo::takeCustomer(const LoadProgramCustomer& from, const QString& number, const QString& source,
                               bool linked)
{
    // What the import puts on the page reaches the working row as typing does.
    if (!PageHoldsImportData(*this)) {
        copyCustomer(from.fields);
        takeJobNumber(number, false);
        typed();
        return true;
    }
    // What was typed is replaced only on the user's word.
    const QString kept = CutJobNumber(number);
    const QList<BoxChange> changes = RelinkChanges(*this, from.fields, kept);
    if (changes.isEmpty())
        return true;
    QString taken;
    if (changes.first().index == 10 && !kept.isEmpty()) {
        try {
            if (IsAnotherSavedJob(kept))
                taken = JobNumberTakenFact(kept, SavedJobCustomer(kept));
        } catch (...) {
            if (app().DebugMode)
                throw;
            LogException(custForm, QStringLiteral("takeCustomer()"));
        }
    }
    // Enter never empties nor replaces what the page holds.
    const Buttons buttons = RelinkReplacesText(changes) ? Buttons::YesNoDefaultNo : Buttons::YesNo;
    if (Ask(RelinkQuestion(source, changes, taken, linked), buttons, Icon::Question) != Answer::Yes)
        return false;
    copyCustomer(from.fields);
    if (changes.first().index == 10)
        takeJobNumber(number, !taken.isEmpty());
    typed();
    return true;
}

void frmCustInfo::vbtnav_Click(int index)
{
    if (index != 31)
        return;
    TrapVoid(custForm, QStringLiteral("vbtnav_Click(31)"), [this] {
        if (!OpenLoadProgramDb())
            return;
        QCoreApplication::processEvents();
        if (m_list->fill()) {
            m_panel->show();
            m_panel->raise();
        }
    });
}

void frmCustInfo::vaOpen_Click(int index)
{
    const QString label = QStringLiteral("vaOpen_Click(%1)").arg(index);
    switch (index) {
    case 0:
        m_list->fill();
        return;
    case 3:
        m_panel->hide();
        return;
    case 1:
    case 2:
        break;
    default:
        return;
    }
    if (index == 2 && !m_list->hasCurrentJob())
        return;

    std::optional<LoadProgramCustomer> found;
    try {
        Db& db = app().CalorinDB;
        if (!db.isOpen())
            RaiseNotOpen();
        found = index == 1 ? ReadLoadProgramOpenJob(db) : ReadLoadProgramJob(db, m_list->currentJob());
    } catch (...) {
        if (app().DebugMode)
            throw;
        const QString text = LoadProgramFailureText();
        LogException(custForm, label);
        Message(text, Icon::Exclamation);
        return;
    }
    if (!found)
        return; // no such row: nothing changes and the panel stays

    // The link is made whatever becomes of the boxes. The customer goes in before
    // its number: a number too long for the box is told beside it.
    m_panel->hide();
    if (index == 1) {
        const QString number = LinkToLoadProgramOpenJob(*found);
        QString source = QStringLiteral("the load program's open job");
        if (!number.isEmpty())
            source += QLatin1Char(' ') + number;
        const bool copied = takeCustomer(*found, number, source, !found->tempjob.isEmpty());
        if (found->tempjob.isEmpty())
            Message(copied ? QStringLiteral("The customer was copied, but the job open in the load program has no "
                                            "job number, so no link to its rooms was made.")
                           : QStringLiteral("The job open in the load program has no job number, so no link to its "
                                            "rooms was made."),
                    Icon::Information);
    } else {
        const QString number = LinkToLoadProgramJob(*found);
        takeCustomer(*found, number, QStringLiteral("load job ") + number, true);
    }
    // Whatever the link was before: the runouts whose rooms the load job now linked
    // does not list as they were given.
    TrapVoid(custForm, label, [] {
        const QString notice = RelinkNotice();
        if (!notice.isEmpty())
            Message(notice, Icon::Exclamation);
    });
}

} // namespace plenara
