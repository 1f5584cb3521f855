#pragma once
// The editors' input boxes. CalcBox: a number box with a drop-down calculator (a
// line edit and a button opening a small calculator: digits, + − × ÷, =, clear;
// Enter commits its result into the box). It reports the user's typing (changed)
// and the calculator's commit (committed); a text the program sets is not a change.
// NumberBox: a plain number box that reports every change of its text, also one the
// program makes. Both read their number by the program's leading-number rule.
//
// A CalcBox lets only digits, one point and a leading minus be typed or pasted
// (anything else is not taken and reported as rejected). A half-typed text (".",
// "-", "-.") is shown but reported as no change. The box knows where the user's
// edit began: an edit starts with the first key or paste after the previous one
// ended (Enter, the focus leaving, or endEdit), and a calculator commit is an edit
// of its own that began when the calculator opened. When an edit ends, a half-typed
// text gives way to the last text taken. An edit the program refuses (refuseEdit)
// ends at once with the kept text shown (RefusalGuard).
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QToolButton;

class QScreen;

namespace plenara {

// A box whose typed text the program refused shows the kept text at once, selected.
// When a typed character brought the refusal, the characters typed after it are
// not taken either, until the user does something else in the box (another key, a
// click, a paste): the rest of a refused number ("-500" refused at "-5") never
// makes a number of its own.
class RefusalGuard : public QObject {
public:
    explicit RefusalGuard(QLineEdit* edit);
    // The box's text was refused: it shows kept.
    void refuse(const QString& kept);
    // Something other than typing happened in the box.
    void reset();
    // The edit ended: what is typed next is a new edit.
    void disarm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    bool m_keyTyped = false; // the last thing done in the box was a typed character
    bool m_refusing = false; // characters typed now belong to a refused edit
};

// The calculator pop-up. Keys: digits, ".", + - * /, =, Enter or Return (commit),
// Backspace, Escape (close without committing), C or Delete (clear).
class CalcPopup : public QFrame {
    Q_OBJECT
public:
    explicit CalcPopup(double start, QWidget* parent = nullptr);
    // One key of the calculator: "0".."9", ".", "+", "−", "×", "÷" (or - * /), "=",
    // "C", "Enter".
    void press(const QString& key);
    QString display() const;
    // What the display says when an entry or a result is too large to hold; Enter
    // then commits nothing.
    static QString TooLargeText();

signals:
    // Enter was pressed with this result.
    void commit(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double entry() const;
    bool evaluate();
    void setDisplay(const QString& text);

    QLineEdit* m_display;
    double m_acc = 0;
    QString m_op;       // pending operator, empty for none
    QString m_entry;    // the number being typed
    bool m_error = false;
};

class CalcBox : public QWidget {
    Q_OBJECT
public:
    explicit CalcBox(QWidget* parent = nullptr);

    QString text() const;
    // The program's setting: no change is reported; the text counts as accepted.
    void setText(const QString& text);
    // The text last taken (set by the program or reported as a change).
    QString acceptedText() const { return m_accepted; }
    // ".", "-" and "-." are on the way to a number, not one.
    static bool HalfTyped(const QString& text);
    double value() const;
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    // The open calculator, or nullptr.
    CalcPopup* popup() const { return m_popup && m_popup->isVisible() ? m_popup.data() : nullptr; }
    void showCalculator();

    // The user's edit: whether one is under way, and the text taken when it began.
    bool editing() const { return m_editing; }
    QString editStart() const { return m_editStart; }
    // Ends the edit under way (a message was shown, another node is shown).
    void endEdit();
    // The edit under way was refused: it ends, and the box shows kept, selected.
    void refuseEdit(const QString& kept);

signals:
    void changed();
    void committed();
    // A key or a paste that the box does not take (a letter, a comma).
    void rejected();
    // The user's edit ended.
    void editEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginEdit();

    QLineEdit* m_edit;
    QToolButton* m_button;
    QPointer<CalcPopup> m_popup;
    QString m_accepted;
    bool m_editing = false;
    QString m_editStart;
    QString m_calcStart; // the text taken when the calculator opened
    RefusalGuard* m_guard;
};

// The width a box needs to show the text whole: its frame and margins, the text,
// and the room for the cursor and the font's overhanging glyphs that a line edit
// keeps free before it starts scrolling its text out of sight.
int WidthForText(const QLineEdit* box, const QString& text);
// Keeps the box at least that wide for the widest text it is meant to show.
void ReserveText(QLineEdit* box, const QString& widest);

// Where a calculator of this size opens: at wanted (global), or above anchor (the
// global rectangle it belongs to) when it would run off the screen's bottom, and
// within the screen's sides. A pop-up is placed by no window manager.
QPoint CalculatorPlace(const QSize& size, QPoint wanted, const QRect& anchor, const QScreen* screen);

class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);
    double value() const;

signals:
    // The text changed, typed or set by the program.
    void changed();
};

} // namespace plenara
