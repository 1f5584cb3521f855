#include "FittedDuctEditor.h"

namespace plenara {

FittedDuctEditor::FittedDuctEditor(const DuctEditorConfig& config)
    : DuctEditor(config), m_family(std::make_unique<FittingFamily>(*FamilyMember::of(config.formName), *this))
{
}

FittedDuctEditor::~FittedDuctEditor() = default;

} // namespace plenara
