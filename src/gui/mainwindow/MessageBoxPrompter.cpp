/*
 * Implements the prompter with Qt dialogs, each parented to the application's active window (null
 * when none is active). ask maps the Icon and Buttons enums onto a QMessageBox, runs it modally
 * and maps the pressed button back to an Answer. showList runs a ListNotice: its constructor lays
 * out icon, intro text, a read-only list, optional closing text and an OK button, then fitScreen
 * sizes and centres it. chooseFile opens Qt's open or save file dialog.
 */
#include "MessageBoxPrompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plenara {

Answer MessageBoxPrompter::ask(const QString& text, Buttons buttons, Icon icon)
{
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None: i = QMessageBox::NoIcon; break;
    case Icon::Information: i = QMessageBox::Information; break;
    case Icon::Exclamation: i = QMessageBox::Warning; break;
    case Icon::Question: i = QMessageBox::Question; break;
    case Icon::Critical: i = QMessageBox::Critical; break;
    }
    // Buttons::Ok keeps these starting values: a lone OK button that Escape also presses.
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: break;
    case Buttons::YesNo: b = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    // Same buttons as YesNo; only the default button set below differs.
    case Buttons::YesNoDefaultNo: b = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    case Buttons::YesNoCancel:
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case Buttons::OkCancel:
        b = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    }
    QMessageBox box(i, ProgramTitle(), text, b, QApplication::activeWindow());
    box.setEscapeButton(escape);
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // A result outside the four buttons counts as No for the yes/no sets and as Cancel for the
    // rest, including Buttons::Ok.
    default: return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Cancel;
    }
}

void MessageBoxPrompter::showList(const QString& text, const QStringList& items, const QString& after, Icon icon)
{
    ListNotice notice(text, items, after, icon, QApplication::activeWindow());
    notice.exec();
}

ListNotice::ListNotice(const QString& text, const QStringList& items, const QString& after, Icon icon,
                       QWidget* parent)
    : QDialog(parent), m_list(new QTextEdit(this)), m_after(new QLabel(after, this)),
      m_ok(nullptr)
{
    setObjectName(QStringLiteral("ListNotice"));
    setWindowTitle(ProgramTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* head = new QHBoxLayout;
    // SP_CustomBase marks "no icon", since none of the message-box pixmaps chosen below equals it.
    QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
    switch (icon) {
    case Icon::Information: pixmap = QStyle::SP_MessageBoxInformation; break;
    case Icon::Exclamation: pixmap = QStyle::SP_MessageBoxWarning; break;
    case Icon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case Icon::Critical: pixmap = QStyle::SP_MessageBoxCritical; break;
    case Icon::None: break;
    }
    if (pixmap != QStyle::SP_CustomBase) {
        auto* picture = new QLabel(this);
        // The icon is drawn at the style's message-box icon size, so it matches QMessageBox.
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(side, side));
        picture->setAlignment(Qt::AlignTop);
        head->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* intro = new QLabel(text, this);
    intro->setObjectName(QStringLiteral("noticeText"));
    intro->setWordWrap(true);
    head->addWidget(intro, 1);

    // One paragraph an entry; a wrapped entry hangs under its first line.
    m_list->setObjectName(QStringLiteral("noticeList"));
    m_list->setReadOnly(true);
    // Joining with newlines makes each item one text block; an item holding its own newline
    // becomes two blocks.
    m_list->setPlainText(items.join(QLatin1Char('\n')));
    for (QTextBlock b = m_list->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        // With a left margin of 16 and an indent of -16, a first line starts at 16 - 16 = 0 px and
        // its wrapped lines at 16 px, with 4 px below each entry.
        f.setLeftMargin(16);
        f.setTextIndent(-16);
        f.setBottomMargin(4);
        c.setBlockFormat(f);
    }

    // The closing text can be selected: it may hold a path the user looks for.
    m_after->setObjectName(QStringLiteral("noticeAfter"));
    m_after->setWordWrap(true);
    m_after->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty closing text leaves the label hidden, so it takes no space.
    m_after->setVisible(!after.isEmpty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_after);
    layout->addWidget(buttons);
    // Focus on OK lets Enter or Space close the notice at once.
    m_ok->setFocus();
    // Runs last, because it measures the finished layout.
    fitScreen();
}

// As wide as a message box reads well, as high as the list needs, never beyond the
// screen: there the list scrolls.
void ListNotice::fitScreen()
{
    // A notice without a parent uses the primary screen; if no screen exists, the fixed rectangle
    // below stands in.
    const QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect room = s ? s->availableGeometry() : QRect(0, 0, 1024, 700);
    // A window manager's title bar and frame lie outside the geometry.
    constexpr int frame = 48;
    // Capped at 640 px and at the screen width less 24: a 1920 px screen gives 640, a 600 px one
    // gives 576.
    const int width = std::min(640, room.width() - 24);
    const int listWidth = width - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    QTextDocument* doc = m_list->document();
    // The wrap width leaves room for the frame and a scroll bar, so lines wrap the same whether or
    // not the bar appears.
    doc->setTextWidth(listWidth - 2 * m_list->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The document's height, rounded up, plus both frame edges and 4 px.
    const int needed = int(std::ceil(doc->size().height())) + 2 * m_list->frameWidth() + 4;
    // The list is fixed at its full height only while the dialog's total height is measured, then
    // released below.
    m_list->setFixedHeight(needed);
    // totalHeightForWidth counts the word-wrapped labels at this width; when it reports no height,
    // the size hint is used.
    const int whole = layout()->totalHeightForWidth(width) > 0 ? layout()->totalHeightForWidth(width)
                                                                : layout()->sizeHint().height();
    // The list may shrink to four lines, or to less if its content needs less, and then scrolls.
    m_list->setMinimumHeight(std::min(needed, 4 * fontMetrics().lineSpacing()));
    m_list->setMaximumHeight(QWIDGETSIZE_MAX);
    // Height is capped: a dialog wanting 900 px in 700 px of room gets 652.
    resize(width, std::min(whole, room.height() - frame));
    // Centred on the available area and raised by frame / 4 = 12 px to leave room for the title
    // bar.
    move(room.center() - QPoint(width / 2, height() / 2 + frame / 4));
}

QString MessageBoxPrompter::chooseFile(const QString& caption, const QString& folder, const QString& filter, bool save)
{
    QWidget* parent = QApplication::activeWindow();
    // Qt returns an empty string when the user cancels.
    return save ? QFileDialog::getSaveFileName(parent, caption, folder, filter)
                : QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

} // namespace plenara
