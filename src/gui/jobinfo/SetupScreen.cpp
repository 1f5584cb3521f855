/*
 * frmSetup is an EditorPage of five tabs: company boxes, the tablet drag box and the Calorin path
 * on the first, with the velocity and names tabs and two empty pages. Every button is routed
 * through vaBtn1_Click by its index, with 2 to 6 passed on to the names tab. Form_Load reads the
 * company row, the tablet drag setting and the Calorin path, then loads the velocity set points
 * and the first name list; Reload clears earlier values before it. Apply, revert, the tablet drag
 * box and the path each write or read the settings database in a try block that logs the failure
 * and tells the user. While it lives the screen is registered through SetCompanyBoxes.
 */
#include "SetupScreen.h"
#include "NameListTab.h"
#include "VelocityTab.h"
#include "core/AppState.h"
#include "backup/BackupState.h"
#include "tree/TreeState.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "jobinfo/SetupSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace plenara {

namespace {
const QString frmSetupName = QStringLiteral("frmSetup");
} // namespace

frmSetup::frmSetup(QWidget* parent) : EditorPage(frmSetupName, parent), m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Setup"));
    // Arial at 9.75 points for the whole page, which the tabs inherit.
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);

    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_velocity = new VelocityTab(m_tabs);
    m_names = new NameListTab(m_tabs);
    m_tabs->addTab(companyTab(), QStringLiteral("Company Information"));
    // The empty pages keep the other tabs at their places: Velocity Setpoints third, Names fourth.
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("Future Use"));
    m_tabs->addTab(m_velocity, QStringLiteral("Velocity Setpoints"));
    m_tabs->addTab(m_names, QStringLiteral("Names"));
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("Material List"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // A names button click goes through vaBtn1_Click to NameListTab::onButton with the same index.
    for (int i = 2; i <= 6; ++i)
        connect(m_names->button(i), &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
    // These buttons and the box exist only once companyTab() has run, inside the first addTab.
    connect(m_apply, &QPushButton::clicked, this, [this] { vaBtn1_Click(8); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { vaBtn1_Click(9); });
    connect(m_choosePath, &QPushButton::clicked, this, [this] { vaBtn1_Click(14); });
    // A click by the user only: filling the box at load stores nothing.
    connect(m_tabletDrag, &QCheckBox::clicked, this, [this] { chkTabletDrag_Click(); });

    // Registered before the load; the destructor clears the registration only while it is still
    // this screen's.
    SetCompanyBoxes(this);
    Form_Load();
}

frmSetup::~frmSetup()
{
    if (CurrentCompanyBoxes() == this)
        SetCompanyBoxes(nullptr);
}

QWidget* frmSetup::companyTab()
{
    auto* page = new QWidget(m_tabs);
    auto* columns = new QHBoxLayout(page);

    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    // Label i names field i of CompanyData; the loop reads one label for each of FieldCount
    // fields.
    const char* labels[] = {"Company Name:", "Address:", "City:",  "State:",           "Zip:",
                            "Phone:",        "Fax:",     "Email:", "Sales Consultant:"};
    for (int i = 0; i < CompanyData::FieldCount; ++i) {
        auto* box = new QLineEdit(page);
        // The boxes are named txtcust0 upwards in field order.
        box->setObjectName(QStringLiteral("txtcust%1").arg(i));
        form->addRow(QString::fromLatin1(labels[i]), box);
        m_company[i] = box;
    }
    left->addLayout(form);
    m_tabletDrag = new QCheckBox(QStringLiteral("Tablet Drag Mode"), page);
    m_tabletDrag->setObjectName(QStringLiteral("chkTabletDrag"));
    left->addWidget(m_tabletDrag);
    auto* buttons = new QHBoxLayout;
    m_apply = new QPushButton(QStringLiteral("Apply"), page);
    m_apply->setObjectName(QStringLiteral("vaBtn1_8"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), page);
    m_cancel->setObjectName(QStringLiteral("vaBtn1_9"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    left->addLayout(buttons);
    left->addStretch(1);
    // The company column takes three parts of the width to the path's two.
    columns->addLayout(left, 3);

    auto* frame = new QGroupBox(QStringLiteral("Setup Calorin Path"), page);
    auto* fv = new QVBoxLayout(frame);
    auto* text = new QLabel(QStringLiteral("This setup will link the path from Calorin to Plenara. This will allow the "
                                           "calculated room cfm produced in Calorin to be used in Plenara. "),
                            frame);
    text->setWordWrap(true);
    fv->addWidget(text);
    m_path = new QLineEdit(frame);
    m_path->setObjectName(QStringLiteral("fpText1"));
    fv->addWidget(m_path);
    m_choosePath = new QPushButton(QStringLiteral("Select Calorin Path"), frame);
    m_choosePath->setObjectName(QStringLiteral("vaBtn1_14"));
    fv->addWidget(m_choosePath, 0, Qt::AlignLeft);
    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    right->addStretch(1);
    columns->addLayout(right, 2);
    return page;
}

QPushButton* frmSetup::vaBtn1(int index) const
{
    switch (index) {
    case 8: return m_apply;
    case 9: return m_cancel;
    case 14: return m_choosePath;
    // Other indexes go to the names tab, which gives buttons 2 to 6 or nullptr.
    default: return m_names->button(index);
    }
}

void frmSetup::Form_Load()
{
    // Each read has its own trap, so one failing read does not skip the others.
    TrapVoid(frmSetupName, QStringLiteral("Form_Load()"), [this] {
        if (const std::optional<CompanyData> d = ReadCompanyRow()) {
            fillCompany(*d);
            // The backup's company name follows the row only when one was read.
            backupState().CompanyName = d->Company;
        }
    });
    TrapVoid(frmSetupName, QStringLiteral("Form_Load()"), [this] {
        // Without a TabletDrag row the mode in effect stays as it is.
        if (ReadSetupOption(QStringLiteral("TabletDrag")))
            treeState().TabletDrag = ReadTabletDrag();
        // The box shows the mode in effect, also when there is no row.
        m_tabletDrag->setChecked(treeState().TabletDrag);
    });
    TrapVoid(frmSetupName, QStringLiteral("Form_Load()"), [this] {
        if (const std::optional<QVariant> path = ReadSetupOption(QStringLiteral("CalorinPath")))
            m_path->setText(path->toString());
    });
    m_velocity->PopSetup();
    // Reads the first name list, as if its option were clicked.
    m_names->optName_Click(0);
}

void frmSetup::Reload()
{
    // What an earlier database left on the screen goes first.
    fillCompany({});
    // The backup's company name is cleared to match the empty boxes; Form_Load sets it again when
    // a row is read.
    backupState().CompanyName.clear();
    m_velocity->resetBoxes();
    Form_Load();
}

void frmSetup::LoadNode(QString& key)
{
    // The key plays no part: any node reloads the whole screen.
    Q_UNUSED(key)
    Reload();
}

CompanyData frmSetup::companyBoxes() const
{
    CompanyData d;
    for (int i = 0; i < CompanyData::FieldCount; ++i)
        d.setField(i, m_company[i]->text());
    return d;
}

void frmSetup::fillCompany(const CompanyData& d)
{
    for (int i = 0; i < CompanyData::FieldCount; ++i)
        m_company[i]->setText(d.field(i));
}

void frmSetup::vaBtn1_Click(int index)
{
    // The same numbers as the buttons' object names; other indexes do nothing.
    switch (index) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: m_names->onButton(index); break;
    case 8: apply(); break;
    case 9: revert(); break;
    case 14: selectCalorinPath(); break;
    default: break;
    }
}

void frmSetup::chkTabletDrag_Click()
{
    // When clicked fires, the box already shows the new state.
    const bool on = m_tabletDrag->isChecked();
    try {
        StoreTabletDrag(on);
    } catch (...) {
        LogSetupFailure(QStringLiteral("chkTabletDrag_Click()"));
        // On a failed store the box goes back to the mode in effect.
        m_tabletDrag->setChecked(treeState().TabletDrag);
        Message(QStringLiteral("Tablet Drag Mode was not changed. ") + failureText(DbFile::Settings), Icon::Exclamation);
    }
}

void frmSetup::apply()
{
    // Any answer but Yes leaves the stored data and the boxes as they are.
    if (Ask(QStringLiteral("Are you sure you want to update the company data?"), Buttons::YesNo, Icon::Question) !=
        Answer::Yes)
        return;
    // The boxes are read only after the answer.
    const CompanyData d = companyBoxes();
    try {
        WriteCompanyRow(d);
    } catch (...) {
        LogSetupFailure(QStringLiteral("vaBtn1_Click(8)"));
        Message(QStringLiteral("The company data was not updated. ") + failureText(DbFile::Settings), Icon::Exclamation);
        return;
    }
    // The backup's company name changes only after the write succeeded.
    backupState().CompanyName = d.Company;
    Message(QStringLiteral("Information Updated."), Icon::Information);
}

void frmSetup::revert()
{
    if (Ask(QStringLiteral("Are you sure you want to revert to the saved company data?"), Buttons::YesNo,
            Icon::Question) != Answer::Yes)
        return;
    try {
        // Without a saved row the boxes keep what they show.
        if (const std::optional<CompanyData> d = ReadCompanyRow())
            fillCompany(*d);
    } catch (...) {
        LogSetupFailure(QStringLiteral("vaBtn1_Click(9)"));
        Message(QStringLiteral("The saved company data could not be read. ") + failureText(DbFile::Settings),
                Icon::Exclamation);
    }
}

void frmSetup::selectCalorinPath()
{
    Prompter* p = app().prompter;
    // Without a prompter, or when nothing is chosen, the path is empty and nothing is stored.
    const QString path = p ? p->chooseFile(QString(), QString(), CalorinPathFilter(), false) : QString();
    if (path.isEmpty())
        return;
    try {
        StoreCalorinPath(path);
    } catch (...) {
        LogSetupFailure(QStringLiteral("vaBtn1_Click(14)"));
        Message(QStringLiteral("The path was not set. ") + failureText(DbFile::Settings), Icon::Exclamation);
        return;
    }
    // The box shows the path only after it was stored.
    m_path->setText(path);
}

} // namespace plenara
