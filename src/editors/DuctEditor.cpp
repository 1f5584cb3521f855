#include "DuctEditor.h"
#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/Prompter.h"

#include <cmath>

namespace plenara {

const QStringList DuctEditor::Materials = {QStringLiteral("Metal"), QStringLiteral("Duct Board"),
                                           QStringLiteral("Duct Liner"), QStringLiteral("Wire Helix")};

double DuctEditor::getRf(const QString& duct)
{
    static const double factors[] = {1.0, 1.39, 1.65, 1.76};
    const int i = Materials.indexOf(duct);
    return i < 0 ? 0 : factors[i];
}

QString DuctEditor::MaterialForRf(const QVariant& rfactor)
{
    const double rf = IsEmptyValue(rfactor) ? 1.0 : LeadingNumber(rfactor);
    for (const QString& m : Materials)
        if (getRf(m) == rf)
            return m;
    return Materials.first();
}

std::optional<int> DuctEditor::FittingTelSum(const QStringList& telCells)
{
    double sum = 0;
    for (const QString& cell : telCells) {
        // A cell too large a number to hold is past the range too, never 0.
        if (!std::isfinite(TypedNumber(cell)))
            return std::nullopt;
        sum = RoundHalfEven(sum + LeadingNumber(cell));
        if (sum < -32768 || sum > 32767)
            return std::nullopt;
    }
    return int(sum);
}

QString DuctEditor::TelSumTooLargeText()
{
    return QStringLiteral("The fittings add up to more than 32767 ft of equivalent length. "
                          "The fitting TEL is not changed.");
}

QString DuctEditor::materialNotice() const
{
    if (getRf(material) != 0)
        return {};
    return UnknownMaterialText(QLatin1Char('"') + material + QLatin1Char('"'));
}

QString DuctEditor::widthNotice() const
{
    return WidthUnreachedText(chainInput(), roundSize, finalSize, ductWidth);
}

QString DuctEditor::airflowNotice() const
{
    const double q = RoundHalfEven(LeadingNumber(cfm));
    if (q > 32767)
        return AirflowTooLargeText(cfm);
    if (q < 0)
        return AirflowBelowZeroText(cfm);
    return {};
}

DuctEditor::DuctEditor(const DuctEditorConfig& config)
    : NodeEditor(config.formName, config.namesTable), material(Materials.first()), ductHeight(config.ductHeight),
      m_config(config)
{
    for (QString* f : {&material, &cfm, &ductHeight, &roundSize, &velocity, &finalSize, &ductWidth, &m_sizeNotice})
        keep(*f);
}

bool DuctEditor::unreadableInput() const
{
    return (unreadable(QStringLiteral("CFM")) && cfm.isEmpty()) ||
           (unreadable(QStringLiteral("DuctWidth")) && ductHeight.isEmpty());
}

QString DuctEditor::unreadableLine(const QString& column, const QString& box) const
{
    // A return runout's airflow and position enter its trunk's junction lengths.
    const bool junction = kind() == DuctKind::ReturnRunout &&
                          (column == QLatin1String("CFM") || column == QLatin1String("ductposition"));
    if (column == QLatin1String("ductposition") && !junction)
        return QStringLiteral("The stored %1 is too large a number to hold, so its box is empty. Type a new %1.")
            .arg(box);
    // A trunk's length is on the paths of the runouts below the trunks under it only:
    // the size line tells whether the system is left unsized.
    if (column == QLatin1String("Run"))
        return QStringLiteral("The stored %1 is too large a number to hold, so its box is empty and the Total Trunk "
                              "TEL is not computed. Type a new %1.")
            .arg(box);
    if (column == QLatin1String("pipeTEL") || column == QLatin1String("PipePosTEL") || junction)
        return QStringLiteral("The stored %1 is too large a number to hold, so its box is empty and the path "
                              "lengths of the system cannot be added up: its ducts are not sized. Type a new %1.")
            .arg(box);
    return NodeEditor::unreadableLine(column, box);
}

DuctSizeInput DuctEditor::chainInput() const
{
    return {m_config.kind, txtID(), cfm, getRf(material), ductHeight};
}

void DuctEditor::applySize(const DuctSizeResult& r)
{
    m_sizeNotice = r.notice;
    // The duct's own length that cannot be read is told by its box's line.
    for (const auto& [column, box] : {std::pair{"pipeTEL", "Length of Runout"}, {"PipePosTEL", "Distance on Trunk"},
                                      {"CFM", "CFM"}, {"ductposition", "Position on Trunk"}})
        if (unreadable(QLatin1String(column)) && m_sizeNotice == UnreadableLengthText(name(), QLatin1String(box)))
            m_sizeNotice.clear();
    if (unreadableInput()) {
        // Not sized as from an empty box: the page's line says which box to fill.
        const DuctSizeResult unsized;
        roundSize = unsized.roundSize;
        velocity.clear();
        finalSize.clear();
        ductWidth.clear();
        if (const QString why = unreadableAirflow(); !why.isEmpty())
            m_sizeNotice = why;
        return;
    }
    roundSize = r.roundSize;
    velocity = r.velocity;
    finalSize = r.finalSize;
    ductWidth = r.ductWidth;
    // An unreadable stored value is told as such; otherwise why there is no size yet.
    if (r.notice.isEmpty())
        m_sizeNotice = r.sized ? QString() : NoSizeText(m_config.kind, cfm, r.noDiameter);
    // Only an airflow past 16 bits is refused before the friction rate is asked for.
    if (r.sized || r.refusal.isEmpty())
        pathSumsAddUp();
}

void DuctEditor::RunSizingChain()
{
    const DuctSizeResult r = SizeDuct(chainInput());
    applySize(r);
    changed();
    if (!r.refusal.isEmpty())
        Message(r.refusal, Icon::Exclamation);
    SaveNode();
}

void DuctEditor::cmbduct0_Change(const QString& text)
{
    handle(QStringLiteral("cmbduct_Change()"), [&] {
        material = text;
        RunSizingChain();
    });
}

void DuctEditor::DuctHeight_Change(const QString& text)
{
    handle(QStringLiteral("fpDS3_Change()"), [&] {
        RefuseNegative(text);
        RefuseAbove16Bit(text);
        ductHeight = Taken(text);
        QString refusal;
        ductWidth = DuctWidthText(chainInput(), roundSize, finalSize, &refusal);
        changed();
        if (!refusal.isEmpty())
            Message(refusal, Icon::Exclamation);
        SaveNode();
    });
}

void DuctEditor::RecomputeOnLoad()
{
    applySize(SizeDuct(chainInput()));
}

void DuctEditor::finishLoad()
{
    // Sized afresh at every display, whatever node was shown before.
    RecomputeOnLoad();
    FlagGuard loaded(app().LoadingNode, false);
    ReplaySelection();
    // The save has just replaced a length of this duct computed from its fittings
    // that could not be read: the page shows the sizes of the row as it now stands.
    for (const char* box : {"fitting TEL", "Calc. Branch TEL"})
        if (m_sizeNotice == UnreadableLengthText(name(), QLatin1String(box))) {
            applySize(SizeDuct(chainInput()));
            changed();
            SaveNode();
            break;
        }
}

void DuctEditor::fillSizes(const Row& row, bool saved)
{
    if (!saved) {
        clearComputed();
        return;
    }
    roundSize = Text(row, QStringLiteral("DuctDia"));
    velocity = Text(row, QStringLiteral("Velocity"));
    finalSize = Text(row, QStringLiteral("ductdianew"));
    ductHeight = StoredNumber(row, QStringLiteral("DuctWidth"), QStringLiteral("Duct Height"));
    ductWidth = Text(row, QStringLiteral("ductlength"));
    material = MaterialForRf(row.value(QStringLiteral("rfactor")));
}

void DuctEditor::clearComputed()
{
    roundSize.clear();
    velocity.clear();
    finalSize.clear();
    ductWidth.clear();
    m_sizeNotice.clear();
}

QList<QPair<QString, QVariant>> DuctEditor::sizeColumns() const
{
    return {
        {QStringLiteral("rfactor"), getRf(material)},
        // An airflow a number cannot hold (a Primary Trunk's system airflow from an
        // older job) is not copied: the column keeps 50 characters.
        {QStringLiteral("CFM"), std::isfinite(TypedNumber(cfm)) ? cfm : QString()},
        {QStringLiteral("DuctDia"), roundSize},
        {QStringLiteral("Velocity"), velocity},
        {QStringLiteral("ductdianew"), finalSize},
        {QStringLiteral("DuctWidth"), ductHeight},
        {QStringLiteral("ductlength"), ductWidth},
    };
}

} // namespace plenara
