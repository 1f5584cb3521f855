// Adding a calculated junction fitting to a return runout the way the editor does
// it: the trunk's flow ratios, the fitting's ID stored, the trunk's junction lengths
// recomputed, the list row added, the TELs, the runout chain (save, junction, size,
// name) and the last save, with the design tree in place. The runout is the 25th of
// 50 return runouts on one trunk of a system with 200 supply runouts. Targets: the
// add in a job of ten such systems takes at most twice as long as in a job of that
// one system, and at most five times as long as reading that system's rows. Between
// timed adds the fitting is removed again, untimed. The program prints both ratios.
#include "editors/ReturnRunoutEditor.h"
#include "support/EditorBenchJob.h"

#include <memory>

using namespace plenara;

namespace {

std::unique_ptr<ReturnRunoutEditor> editor;

void makeJob(int systems)
{
    ReadyEditor(editor, systems, [] { return benchJob().firstReturnTrunk + Runouts / 8; });
}

void BM_AddJunction(benchmark::State& state, int systems)
{
    makeJob(systems);
    // Fitting 1 is the catalogue's 6-A junction.
    editor->family().picker().setSelectedID(QStringLiteral("1"));
    for (auto _ : state) {
        editor->family().addFitting();
        state.PauseTiming();
        if (editor->GetCalTel() != QLatin1String("1"))
            state.SkipWithError("the junction fitting was not added");
        editor->family().vsIL_MouseDown(1);
        editor->family().removeFitting();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunEditorBench(argc, argv, "AddJunction", "add", BM_AddJunction, makeJob, [] { editor.reset(); });
}
