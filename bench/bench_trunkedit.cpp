// Editing a supply trunk's length the way the editor does it: the length saved,
// the runouts' upstream lengths and the system's friction rate recomputed, the
// trunk sized, its TELs recomputed and its row written, with the design tree in
// place. The system holds 200 supply runouts (and 50 return runouts). Targets: an
// edit in a job of ten such systems takes at most twice as long as in a job of
// that one system, and at most five times as long as reading that system's rows.
// The program prints both ratios.
#include "editors/TrunkEditor.h"
#include "support/EditorBenchJob.h"

#include <memory>

using namespace plenara;

namespace {

std::unique_ptr<TrunkEditor> editor;

void makeJob(int systems)
{
    ReadyEditor(editor, systems, [] { return benchJob().firstNode + 1; });
}

void BM_EditLength(benchmark::State& state, int systems)
{
    makeJob(systems);
    int i = 0;
    for (auto _ : state)
        editor->Length_Change(QString::number(20 + (i++ % 2)));
}

} // namespace

int main(int argc, char** argv)
{
    return RunEditorBench(argc, argv, "EditLength", "edit", BM_EditLength, makeJob, [] { editor.reset(); });
}
