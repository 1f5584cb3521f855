#include "DropDown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>

#include <algorithm>

namespace plenara {

namespace {

// A line edit keeps this much room on each side of its text.
constexpr int LineEditMargin = 2;

} // namespace

// The line edit of an editable drop-down: out of focus, a text wider than the box is
// drawn cut with "…" from its start (a line edit would show its end, scrolled).
class ShownLineEdit : public QLineEdit {
public:
    explicit ShownLineEdit(DropDown* box) : QLineEdit(box), m_box(box) {}

    int textRoom() const { return textRect().width(); }

    QString shownText() const
    {
        if (hasFocus())
            return text();
        return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        m_box->syncToolTip();
        const QString shown = shownText();
        if (shown == text()) {
            QLineEdit::paintEvent(e);
            return;
        }
        QPainter p(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
        p.drawText(textRect(), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }

private:
    QRect textRect() const
    {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
        return r.adjusted(LineEditMargin, 0, -LineEditMargin, 0);
    }

    DropDown* m_box;
};

DropDown::DropDown(QWidget* parent, bool editable) : QComboBox(parent)
{
    if (editable)
        setLineEdit(new ShownLineEdit(this));
    connect(this, &QComboBox::currentTextChanged, this, &DropDown::syncToolTip);
}

QString DropDown::shownText() const
{
    if (auto* edit = dynamic_cast<const ShownLineEdit*>(lineEdit()))
        return edit->shownText();
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textRoom());
}

int DropDown::textRoom() const
{
    if (auto* edit = dynamic_cast<const ShownLineEdit*>(lineEdit()))
        return edit->textRoom();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    return room - 2; // the label's own margin
}

void DropDown::syncToolTip()
{
    const QString whole = currentText();
    const QString tip = shownText() == whole ? QString() : whole;
    if (toolTip() != tip)
        setToolTip(tip);
}

void DropDown::showPopup()
{
    // The list as wide as its longest item needs, within the screen; never narrower
    // than the box.
    QAbstractItemView* list = view();
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, list->sizeHintForIndex(model()->index(i, modelColumn(), rootModelIndex())).width());
    int width = widest + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
    if (const QScreen* s = screen()) {
        // The list's window adds its own frame to that width.
        QWidget* popup = list->window();
        if (popup->layout())
            popup->layout()->activate();
        const int frame = std::max(0, popup->minimumWidth() - width);
        width = std::min(width, s->availableGeometry().width() - frame);
        list->setMinimumWidth(width);
        if (popup->layout())
            popup->layout()->activate();
    }
    QComboBox::showPopup();
}

bool DropDown::event(QEvent* e)
{
    // The texts may change while the box's signals are blocked.
    if (e->type() == QEvent::ToolTip)
        syncToolTip();
    return QComboBox::event(e);
}

void DropDown::paintEvent(QPaintEvent* e)
{
    syncToolTip();
    if (isEditable()) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace plenara
