/*
 * Implements the number input boxes and the calculator pop-up behind CalcBox. A CalcBox wraps a
 * line edit: the user's edits (textEdited, inputRejected) open an edit that records its start
 * text, and Enter, focus loss, refuseEdit or a calculator commit end it. A RefusalGuard sits on
 * the same line edit and swallows the rest of a typed number after a refusal. The calculator keeps
 * an accumulator, a pending operator and the digits being typed; its keys and keyboard both go
 * through press. Free helpers place the pop-up on screen and size boxes for their widest text.
 */
#include "NumberBoxes.h"
#include "core/Numbers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace plenara {

namespace {

QValidator* numberValidator(QObject* parent)
{
    // What can be typed: a signed decimal number, also half-typed ("-", "1.").
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), parent);
}

// Folds the pop-up's key labels (the minus, times and division signs) and the typed ASCII
// operators onto one operator text. An empty result tells press the key is not an operator.
QString opOf(const QString& key)
{
    if (key == QLatin1String("-") || key == QStringLiteral("\u2212"))
        return QStringLiteral("-");
    if (key == QLatin1String("*") || key == QStringLiteral("\u00d7"))
        return QStringLiteral("*");
    if (key == QLatin1String("/") || key == QStringLiteral("\u00f7"))
        return QStringLiteral("/");
    if (key == QLatin1String("+"))
        return key;
    return {};
}

} // namespace

CalcPopup::CalcPopup(double start, QWidget* parent) : QFrame(parent, Qt::Popup), m_display(new QLineEdit(this))
{
    setObjectName(QStringLiteral("calculator"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->addWidget(m_display, 0, 0, 1, 4);
    // nullptr cells leave no button, so the last row holds only C and Enter.
    const char* const keys[5][4] = {{"7", "8", "9", "\u00f7"},
                                    {"4", "5", "6", "\u00d7"},
                                    {"1", "2", "3", "\u2212"},
                                    {"0", ".", "=", "+"},
                                    {"C", nullptr, "Enter", nullptr}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!keys[r][c])
                continue;
            const QString k = QString::fromUtf8(keys[r][c]);
            auto* b = new QPushButton(k, this);
            b->setObjectName(QStringLiteral("key") + k);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, k] { press(k); });
            // Row 0 of the grid is the display, so key rows move down one. Last-row keys span two
            // columns, which lets C and Enter fill the row between them.
            grid->addWidget(b, r + 1, c, 1, r == 4 ? 2 : 1);
        }
    // No digits are typed yet, so an immediate = or Enter works on the start value itself.
    m_acc = start;
    setDisplay(NumText(start));
    setFocusPolicy(Qt::StrongFocus);
}

QString CalcPopup::display() const
{
    return m_display->text();
}

void CalcPopup::setDisplay(const QString& text)
{
    m_display->setText(text);
}

// With nothing typed the accumulator stands in, so "5 + =" takes 5 as both operands and shows 10.
double CalcPopup::entry() const
{
    return m_entry.isEmpty() ? m_acc : TypedNumber(m_entry);
}

QString CalcPopup::TooLargeText()
{
    return QStringLiteral("Too large to hold");
}

bool CalcPopup::evaluate()
{
    const bool computed = !m_op.isEmpty();
    if (!computed) {
        m_acc = entry();
    } else {
        const double b = entry();
        if (m_op == QLatin1String("+"))
            m_acc += b;
        else if (m_op == QLatin1String("-"))
            m_acc -= b;
        else if (m_op == QLatin1String("*"))
            m_acc *= b;
        else if (b == 0) {
            m_error = true;
            setDisplay(QStringLiteral("Cannot divide by 0"));
            return false;
        } else
            m_acc /= b;
    }
    m_op.clear();
    m_entry.clear();
    // Overflow such as 1e308 × 10 gives infinity, which fails this check.
    if (!std::isfinite(m_acc)) {
        // A number no box could take: only clear goes on from here.
        m_error = true;
        setDisplay(TooLargeText());
        return false;
    }
    // A result reads as a person writes it, and goes on as it reads; an entry
    // keeps its digits.
    m_acc = computed ? AtComputed(m_acc) : At15(m_acc);
    setDisplay(NumText(m_acc));
    return true;
}

void CalcPopup::press(const QString& key)
{
    // Clear is checked before the error lock, because it is the one way out of an error.
    if (key == QLatin1String("C")) {
        m_acc = 0;
        m_op.clear();
        m_entry.clear();
        m_error = false;
        setDisplay(QStringLiteral("0"));
        return;
    }
    if (m_error)
        return; // only clear leaves an error
    if (key.size() == 1 && (key[0].isDigit() || key == QLatin1String("."))) {
        // A second point in the same entry is dropped, so "1.2.3" stays "1.23".
        if (key == QLatin1String(".") && m_entry.contains(QLatin1Char('.')))
            return;
        m_entry += key;
        setDisplay(m_entry);
        return;
    }
    if (const QString op = opOf(key); !op.isEmpty()) {
        // A second operator in a row only replaces the first.
        if (!m_entry.isEmpty() || m_op.isEmpty())
            if (!evaluate())
                return;
        // "5 + × 3 =" keeps only ×, because the entry is empty and an operator is pending, and
        // gives 15.
        m_op = op;
        return;
    }
    if (key == QLatin1String("=")) {
        evaluate();
        return;
    }
    // When evaluate fails, nothing is committed and the pop-up stays open showing the error. The
    // result text is read before the pop-up closes.
    if (key == QLatin1String("Enter")) {
        if (!evaluate())
            return;
        const QString result = NumText(m_acc);
        close();
        emit commit(result);
    }
}

void CalcPopup::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        press(QStringLiteral("Enter"));
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Delete:
        press(QStringLiteral("C"));
        return;
    // Backspace edits only the digits being typed. After an operator or a result there is nothing
    // to take back.
    case Qt::Key_Backspace:
        if (!m_error && !m_entry.isEmpty()) {
            m_entry.chop(1);
            setDisplay(m_entry.isEmpty() ? QStringLiteral("0") : m_entry);
        }
        return;
    default:
        break;
    }
    if (t == QLatin1String("c") || t == QLatin1String("C")) {
        press(QStringLiteral("C"));
        return;
    }
    // ASCII "-", "*" and "/" go through press and opOf, just like the on-screen signs.
    if (t.size() == 1 && QStringLiteral("0123456789.+-*/=").contains(t)) {
        press(t);
        return;
    }
    QFrame::keyPressEvent(event);
}

CalcBox::CalcBox(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    m_edit->setValidator(numberValidator(m_edit));
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->installEventFilter(this);
    // Installed after the box's own filter, so it sees a key first.
    m_guard = new RefusalGuard(m_edit);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setToolTip(QStringLiteral("Calculator"));
    m_button->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    // textEdited fires only for the user's edits, never for setText. A half-typed text opens the
    // edit but leaves m_accepted as it was and reports no change.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        beginEdit();
        if (HalfTyped(text))
            return;
        m_accepted = text;
        emit changed();
    });
    // A rejected key also opens an edit, so that the editEnded at its end lets the page clear the
    // rejection line.
    connect(m_edit, &QLineEdit::inputRejected, this, [this] {
        beginEdit();
        emit rejected();
    });
    connect(m_button, &QToolButton::clicked, this, &CalcBox::showCalculator);
}

// An empty text is not half-typed, so clearing the box is reported as a change.
bool CalcBox::HalfTyped(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String(".") || t == QLatin1String("-") || t == QLatin1String("-.");
}

// Only the first key of an edit records its start. Later keys keep that start, so a refusal rolls
// back to the text in effect before the whole edit.
void CalcBox::beginEdit()
{
    if (m_editing)
        return;
    m_editing = true;
    m_editStart = m_accepted;
}

void CalcBox::endEdit()
{
    // The guard is disarmed even when no edit is under way, so any end of an edit stops the
    // swallowing of keys.
    m_guard->disarm();
    if (!m_editing)
        return;
    m_editing = false;
    if (HalfTyped(m_edit->text()))
        m_edit->setText(m_accepted);
    emit editEnded();
}

RefusalGuard::RefusalGuard(QLineEdit* edit) : QObject(edit), m_edit(edit)
{
    // Qt calls the most recently installed filter first, so this guard sees a key before CalcBox's
    // own filter and before the line edit itself.
    edit->installEventFilter(this);
}

void RefusalGuard::refuse(const QString& kept)
{
    if (m_edit->text() != kept)
        m_edit->setText(kept);
    m_edit->selectAll();
    // The guard only arms when a typed character caused the refusal. A refused paste leaves the
    // next key free.
    m_refusing = m_keyTyped;
}

void RefusalGuard::reset()
{
    m_keyTyped = false;
    m_refusing = false;
}

void RefusalGuard::disarm()
{
    m_refusing = false;
}

// Returning true drops the key before the line edit sees it. With "-500" refused at "-5", the two
// "0" keys are swallowed. Backspace has no printable text, so it disarms the guard and goes
// through.
bool RefusalGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return false;
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        reset();
        break;
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        m_keyTyped = !t.isEmpty() && t.at(0).isPrint() &&
                     !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (m_refusing && m_keyTyped)
            return true; // the rest of the refused number
        m_refusing = false;
        break;
    }
    default:
        break;
    }
    return false;
}

void CalcBox::refuseEdit(const QString& kept)
{
    // The order matters here. endEdit disarms the guard and emits editEnded while the old text is
    // still accepted. Only after that is the kept text made accepted and the guard armed.
    endEdit();
    m_accepted = kept;
    m_guard->refuse(kept);
}

bool CalcBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut)
            endEdit();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // This filter never consumes the key. The edit ends first, then the line edit still
            // receives Enter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                endEdit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString CalcBox::text() const
{
    return m_edit->text();
}

void CalcBox::setText(const QString& text)
{
    m_accepted = text;
    // Skipping an unchanged text leaves the line edit's cursor and selection where they are, since
    // setText would reset them.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

double CalcBox::value() const
{
    return LeadingNumber(m_edit->text());
}

void CalcBox::showCalculator()
{
    // Typing done before the calculator opened ends its own edit here, and it cannot arm the guard
    // against later keys.
    m_guard->reset();
    endEdit();
    if (m_popup)
        m_popup->close();
    m_calcStart = m_accepted;
    auto* p = new CalcPopup(value(), this);
    m_popup = p;
    connect(p, &CalcPopup::commit, this, [this](const QString& result) {
        // The commit is an edit of its own, begun when the calculator opened.
        endEdit();
        m_editing = true;
        // The edit starts from the text taken when the calculator opened. A refused commit
        // therefore goes back there, not to the result.
        m_editStart = m_calcStart;
        m_accepted = result;
        m_edit->setText(result);
        m_edit->setFocus(Qt::PopupFocusReason);
        emit committed();
        endEdit();
    });
    p->adjustSize();
    // The wanted point lines up the pop-up's right edge with the box's right edge, just below the
    // box.
    p->move(CalculatorPlace(p->size(), mapToGlobal(QPoint(width() - p->width(), height())),
                            QRect(mapToGlobal(QPoint(0, 0)), size()), screen()));
    p->show();
    p->setFocus(Qt::PopupFocusReason);
}

QPoint CalculatorPlace(const QSize& size, QPoint wanted, const QRect& anchor, const QScreen* screen)
{
    if (!screen)
        return wanted;
    const QRect room = screen->availableGeometry();
    // QRect::bottom is top + height − 1, hence the +1. For example, with a room bottom of 1079, a
    // height of 200 and a wanted y of 950, 1150 > 1080, so the pop-up moves above an anchor whose
    // top is 930, to y 730.
    if (wanted.y() + size.height() > room.bottom() + 1)
        wanted.setY(anchor.top() - size.height());
    // The std::max keeps the clamp range valid when the pop-up is taller or wider than the screen;
    // it is then pinned to the top or left edge.
    wanted.setY(std::clamp(wanted.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    wanted.setX(std::clamp(wanted.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    return wanted;
}

int WidthForText(const QLineEdit* box, const QString& text)
{
    // What the frame and the style take, measured on a box of any width.
    QStyleOptionFrame opt;
    opt.initFrom(box);
    // Any rectangle serves here, because only the difference between the rectangle and its
    // contents rectangle is used.
    opt.rect = QRect(0, 0, 200, 30);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    const QMargins margins = box->textMargins();
    const int lineEditMargins = 2 * 2; // QLineEdit keeps 2 pixels on either side
    const int frame = opt.rect.width() - contents.width() + margins.left() + margins.right() + lineEditMargins;
    const QFontMetrics fm = box->fontMetrics();
    const int overhang = qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing());
    // The +1 leaves room for the text cursor.
    return frame + fm.horizontalAdvance(text) + 1 + overhang;
}

void ReserveText(QLineEdit* box, const QString& widest)
{
    const int width = WidthForText(box, widest);
    // Only the minimum is raised, and the maximum only when it is too small, so a box never
    // shrinks and a wider maximum stays.
    box->setMinimumWidth(qMax(box->minimumWidth(), width));
    if (box->maximumWidth() < width)
        box->setMaximumWidth(width);
}

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent)
{
    setValidator(numberValidator(this));
    setAlignment(Qt::AlignRight);
    // textChanged also fires for setText, so unlike CalcBox this box reports changes the program
    // makes.
    connect(this, &QLineEdit::textChanged, this, [this] { emit changed(); });
}

double NumberBox::value() const
{
    return LeadingNumber(text());
}

} // namespace plenara
