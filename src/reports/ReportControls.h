#pragma once
// The pieces a report layout is made of: sections holding labels, lines,
// sub-reports, page breaks and charts. Positions and sizes are twips (1/1440
// inch) from the top left corner of the section.
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace plenara::report {

class Report;

enum class Align { Left, Center, Right };

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

// Line styles as the layouts number them.
namespace linestyle {
constexpr int Transparent = 0;
constexpr int Solid = 1;
constexpr int Dash = 2;
constexpr int Dot = 3;
}

enum class ControlKind { Label, Line, Subreport, PageBreak, Chart };

class Control {
public:
    virtual ~Control() = default;
    virtual ControlKind kind() const = 0;

    QString Name;
    int Left = 0;
    int Top = 0;
    int width = 0;
    int Height = 0;
    bool Visible = true;
    // Controls that share a group (not 0) go onto the same page together.
    int KeepGroup = 0;
};

class Label : public Control {
public:
    ControlKind kind() const override { return ControlKind::Label; }
    QString Caption;
    Align Alignment = Align::Left;
    ReportFont Font;
    QColor ForeColor = Qt::black;
    bool Border = false; // framed on all four sides
};

class Line : public Control {
public:
    ControlKind kind() const override { return ControlKind::Line; }
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    QColor LineColor = Qt::black;
    int LineStyle = linestyle::Solid;
};

class Subreport : public Control {
public:
    ControlKind kind() const override { return ControlKind::Subreport; }
    std::shared_ptr<Report> object;
    bool CanGrow = false; // grows to the height of the report's content
};

class PageBreak : public Control {
public:
    ControlKind kind() const override { return ControlKind::PageBreak; }
};

// An XY chart. Its data is a grid of texts like the chart control it stands in
// for: columns 2k and 2k+1 (from 0) are the X and Y values of series k.
class Chart : public Control {
public:
    ControlKind kind() const override { return ControlKind::Chart; }
    QString Title;
    QString XTitle;
    QString YTitle;
    double XMin = 0, XMax = 10;
    int XDivisions = 10;
    bool ShowLegend = true;
    QStringList SeriesNames;
    std::vector<QStringList> Rows; // each row: one text per column
};

class Section {
public:
    explicit Section(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }

    int Height = 0;

    template <class C>
    C* add(const QString& name = {})
    {
        auto c = std::make_unique<C>();
        c->Name = name;
        C* raw = c.get();
        m_controls.push_back(std::move(c));
        return raw;
    }
    // By the engine's kind names: "DDActiveReports.Label", ".Line", ".Subreport",
    // ".PageBreak"; nullptr for any other.
    Control* add(const QString& kindName, const QString& name);

    Control* find(const QString& name) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return m_controls; }
    int count() const { return int(m_controls.size()); }

private:
    QString m_name;
    std::vector<std::unique_ptr<Control>> m_controls;
};

} // namespace plenara::report
