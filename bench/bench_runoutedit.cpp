// Editing a supply runout's airflow the way the editor does it: the runout sized
// for its system's friction rate, renamed and its row written, with the design tree
// in place; and a key typed in its room, which renames it and writes its row. The
// system holds 200 supply runouts (and 50 return runouts). Targets: an edit in a
// job of ten such systems takes at most twice as long as in a job of that one
// system, and at most five times as long as reading that system's rows. The
// program prints both ratios for each.
#include "editors/RunoutEditor.h"
#include "support/EditorBenchJob.h"

#include <memory>

using namespace plenara;

namespace {

std::unique_ptr<RunoutEditor> editor;

void makeJob(int systems)
{
    // A runout on a branch trunk, half way down the system's list.
    ReadyEditor(editor, systems, [] { return benchJob().firstNode + 4 + Runouts / 2 + 1; });
}

void BM_EditAirflow(benchmark::State& state, int systems)
{
    makeJob(systems);
    int i = 0;
    for (auto _ : state)
        editor->Cfm_Change(QString::number(120 + (i++ % 2) * 35));
}

void BM_TypeRoom(benchmark::State& state, int systems)
{
    makeJob(systems);
    int i = 0;
    for (auto _ : state)
        editor->Room_Change(i++ % 2 ? QStringLiteral("Kitchen") : QStringLiteral("Kitche"));
}

} // namespace

int main(int argc, char** argv)
{
    return RunEditorBench(argc, argv, {{"EditAirflow", "edit", BM_EditAirflow}, {"TypeRoom", "a room's key", BM_TypeRoom}},
                          makeJob, [] { editor.reset(); });
}
