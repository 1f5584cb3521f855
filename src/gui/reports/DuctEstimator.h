#pragma once
// frmDuctEst: estimates the supply and return duct surface areas from a floor area.
// No command opens it; a caller that has a floor area passes it in and takes the
// two areas back after "Return".
#include <QDialog>
#include <optional>
#include <utility>

class QLineEdit;

namespace plenara {

class CalcBox;

class frmDuctEst : public QDialog {
    Q_OBJECT
public:
    // floorAreas: the caller's two floor-area figures; the larger fills both
    // floor-area boxes. Without them both boxes start empty.
    explicit frmDuctEst(std::optional<std::pair<double, double>> floorAreas = std::nullopt, QWidget* parent = nullptr);

    // The text of box 0 supply floor area, 1 supply result, 2 return floor area,
    // 3 number of returns, 4 return result.
    QLineEdit* cD(int index) const { return m_boxes[index]; }
    // The calculator box of 0, 2 or 3 (nullptr for the results).
    CalcBox* calc(int index) const;
    // Recomputes both results, whichever box changed.
    void cD_Change(int index);
    // "Return" (index 4): refuses a number of returns outside one to five, else
    // keeps the two results and closes.
    void vaBtn1_Click(int index);

    // What "Return" handed back (empty until then).
    QString supplyArea() const { return m_supply; }
    QString returnArea() const { return m_return; }

private:
    double value(int index) const;
    QLineEdit* m_boxes[5];
    CalcBox* m_calcs[5] = {};
    QString m_supply, m_return;
};

} // namespace plenara
