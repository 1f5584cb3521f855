// The layer check on a small CMake project of its own, configured as the build
// configures ours: wrong includes and links in the spellings a text search misses
// must each be reported by name, and a project that keeps the arrows passes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A path relative to the project's source folder and its whole content. A change with the same
// path as a soundTree entry replaces that entry.
struct File {
    QString path;
    QByteArray text;
};

// Qt6::Widgets is a fake imported target whose include folder is the small qt folder, so no real
// Qt is needed. Exporting compile commands makes CMake write compile_commands.json into the build
// folder, and that build folder is what the check is given.
const QByteArray topList = "cmake_minimum_required(VERSION 3.21)\n"
                           "project(Small LANGUAGES CXX)\n"
                           "set(CMAKE_EXPORT_COMPILE_COMMANDS ON)\n"
                           "add_library(Qt6::Widgets INTERFACE IMPORTED)\n"
                           "target_include_directories(Qt6::Widgets INTERFACE ${PROJECT_SOURCE_DIR}/qt/QtWidgets)\n"
                           "add_subdirectory(src)\n";

// Folders that keep the arrows. "qt" stands in for Qt Widgets; only gui links it.
QList<File> soundTree()
{
    // The folders are added in the order core, sizing, tree, reports, gui, app, and each library
    // links only folders listed before it. Only gui links Qt6::Widgets, and app links gui and
    // core.
    return {
        {"CMakeLists.txt", topList},
        {"qt/QtWidgets/QWidget", "#pragma once\n"},
        {"src/CMakeLists.txt", "foreach(d core sizing tree reports gui app)\n  add_subdirectory(${d})\nendforeach()\n"},
        {"src/core/CMakeLists.txt", "add_library(plenara_core STATIC Numbers.cpp)\n"
                                    "target_include_directories(plenara_core PUBLIC ${PROJECT_SOURCE_DIR}/src)\n"},
        {"src/core/Numbers.h", "#pragma once\n#include <vector>\n"},
        {"src/core/Numbers.cpp", "#include \"core/Numbers.h\"\n"},
        {"src/sizing/CMakeLists.txt", "add_library(plenara_sizing STATIC DuctSize.cpp)\n"
                                      "target_link_libraries(plenara_sizing PUBLIC plenara_core)\n"},
        {"src/sizing/DuctSize.h", "#pragma once\n#include \"core/Numbers.h\"\n"},
        {"src/sizing/DuctSize.cpp", "#include \"sizing/DuctSize.h\"\n"},
        {"src/tree/CMakeLists.txt", "add_library(plenara_tree STATIC JobStore.cpp)\n"
                                    "target_link_libraries(plenara_tree PUBLIC plenara_core plenara_sizing)\n"},
        {"src/tree/JobStore.h", "#pragma once\n#include \"sizing/DuctSize.h\"\n"},
        {"src/tree/JobStore.cpp", "#include \"tree/JobStore.h\"\n"},
        {"src/reports/CMakeLists.txt",
         "add_library(plenara_reports STATIC Report.cpp)\n"
         "target_link_libraries(plenara_reports PUBLIC plenara_core plenara_sizing plenara_tree)\n"},
        {"src/reports/Report.h", "#pragma once\n#include <tree/JobStore.h>\n"},
        {"src/reports/Report.cpp", "#include \"reports/Report.h\"\n"},
        {"src/gui/CMakeLists.txt", "add_library(plenara_gui STATIC common/EditorPage.cpp mainwindow/MainWindow.cpp)\n"
                                   "target_link_libraries(plenara_gui PUBLIC plenara_core plenara_tree plenara_reports "
                                   "Qt6::Widgets)\n"},
        {"src/gui/common/EditorPage.h", "#pragma once\n#include <QWidget>\n"},
        {"src/gui/common/EditorPage.cpp", "#include \"gui/common/EditorPage.h\"\n"},
        {"src/gui/mainwindow/MainWindow.h", "#pragma once\n#include \"gui/common/EditorPage.h\"\n"},
        // The sizing header reached through the report's is the report's arrow, not gui's.
        {"src/gui/mainwindow/MainWindow.cpp", "#include \"gui/mainwindow/MainWindow.h\"\n"
                                              "#include \"reports/Report.h\"\n"},
        {"src/app/CMakeLists.txt", "add_executable(plenara main.cpp)\n"
                                   "target_link_libraries(plenara PRIVATE plenara_gui plenara_core)\n"},
        {"src/app/main.cpp", "#include \"gui/mainwindow/MainWindow.h\"\n#include <QWidget>\nint main() {}\n"},
    };
}

} // namespace

class TestLayerCheck : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        // Each row lists the files that replace or extend soundTree, and every line the check must
        // print about them.
        QTest::addColumn<QList<File>>("changes");
        QTest::addColumn<QStringList>("reported"); // empty: the check passes
        // With no changes the sound tree is checked as it stands, and the check must report
        // nothing.
        QTest::newRow("a tree that keeps the arrows") << QList<File>{} << QStringList{};
        // Nothing else wrong: the one link alone must fail the check.
        QTest::newRow("one link against the arrows")
            << QList<File>{{"src/app/CMakeLists.txt", "add_executable(plenara main.cpp)\n"
                                                      "target_link_libraries(plenara PRIVATE plenara_gui plenara_core "
                                                      "plenara_tree)\n"}}
            << QStringList{"app: plenara links plenara_tree, which its arrows in checklayers.sh do not allow"};
        // Each change breaks the layers once, and each expected line names the including file and
        // the line of the include. relay.h brings two reports: one that relay.h lies in no folder,
        // and one for its sizing include, given as MainWindow.cpp:3 through relay.h:2. The bare
        // "JobStore.h" in Numbers.cpp resolves only through the src/tree folder that core adds to
        // its include path. Orphan.h is read only by probe, a target in no folder of src/.
        QTest::newRow("includes in the spellings a text search misses")
            << QList<File>{
                   // A header named .hpp, and one named .inl found beside its includer.
                   {"src/tree/Extra.hpp", "#pragma once\n#include \"reports/Report.h\"\n"},
                   {"src/tree/JobStore.cpp", "#include \"tree/JobStore.h\"\n#include \"tree/Extra.hpp\"\n"},
                   {"src/core/Numbers.inl", "#include \"sizing/DuctSize.h\"\n"},
                   // A comment inside the directive; a header reached through a folder
                   // added to the search path, then named bare.
                   {"src/core/CMakeLists.txt",
                    "add_library(plenara_core STATIC Numbers.cpp)\n"
                    "target_include_directories(plenara_core PUBLIC ${PROJECT_SOURCE_DIR}/src)\n"
                    "target_include_directories(plenara_core PRIVATE ${PROJECT_SOURCE_DIR}/src/tree)\n"},
                   {"src/core/Numbers.cpp", "#include \"core/Numbers.h\"\n#include \"Numbers.inl\"\n#include \"JobStore.h\"\n"},
                   {"src/sizing/DuctSize.cpp", "#include \"sizing/DuctSize.h\"\n#include /* c */ \"reports/Report.h\"\n"},
                   // An include through a macro, up inside gui.
                   {"src/gui/common/EditorPage.cpp",
                    "#include \"gui/common/EditorPage.h\"\n#define UP <gui/mainwindow/MainWindow.h>\n#include UP\n"},
                   // A relay directly in src/, and a header read already by way of an
                   // allowed one and then included where its folder is no arrow.
                   {"src/relay.h", "#pragma once\n#include \"sizing/DuctSize.h\"\nint relay();\n"},
                   {"src/gui/mainwindow/MainWindow.cpp", "#include \"gui/mainwindow/MainWindow.h\"\n"
                                                         "#include \"reports/Report.h\"\n"
                                                         "#include \"relay.h\"\n"
                                                         "#include \"sizing/DuctSize.h\"\n"},
                   // A Qt Widgets header by its path, below gui.
                   {"src/reports/Report.cpp", "#include \"reports/Report.h\"\n#include \"../../qt/QtWidgets/QWidget\"\n"},
                   // A header that only a program of no folder (a test) reads.
                   {"CMakeLists.txt", topList + "add_executable(probe probe.cpp)\n"
                                                "target_link_libraries(probe PRIVATE plenara_core)\n"},
                   {"probe.cpp", "#include \"core/Orphan.h\"\nint main() {}\n"},
                   {"src/core/Orphan.h", "#pragma once\n#include \"reports/Report.h\"\n"},
               }
            << QStringList{
                   "tree includes from reports: tree/Extra.hpp:2",
                   "core includes from sizing: core/Numbers.inl:1",
                   "core includes from tree: core/Numbers.cpp:3",
                   "sizing includes from reports: sizing/DuctSize.cpp:2",
                   "gui/common includes from gui/mainwindow: gui/common/EditorPage.cpp:3",
                   "gui includes relay.h, which lies in no folder of src/: gui/mainwindow/MainWindow.cpp:3",
                   "gui includes from sizing: gui/mainwindow/MainWindow.cpp:3 through relay.h:2",
                   "gui includes from sizing: gui/mainwindow/MainWindow.cpp:4",
                   "reports includes a Qt Widgets or PrintSupport header: reports/Report.cpp:2 (QtWidgets/QWidget)",
                   "core includes from reports: core/Orphan.h:2",
               };
        // Links are spelled in upper case, through a generator expression, through a variable,
        // with link_libraries and through an interface target. The last change drops
        // plenara_reports from gui, and the missing arrow must be reported too. target_sources
        // puts tree's JobStore.cpp into plenara_reports, which is reported as a source built into
        // the wrong library.
        QTest::newRow("links in the spellings a text search misses")
            << QList<File>{
                   // Capitals; a generator expression; a variable.
                   {"src/tree/CMakeLists.txt", "add_library(plenara_tree STATIC JobStore.cpp)\n"
                                               "TARGET_LINK_LIBRARIES(plenara_tree PUBLIC plenara_core plenara_sizing)\n"
                                               "TARGET_LINK_LIBRARIES(plenara_tree PRIVATE plenara_reports)\n"},
                   {"src/sizing/CMakeLists.txt", "add_library(plenara_sizing STATIC DuctSize.cpp)\n"
                                                 "target_link_libraries(plenara_sizing PUBLIC plenara_core\n"
                                                 "  $<$<BOOL:ON>:plenara_tree> Qt6::Widgets)\n"},
                   {"src/core/CMakeLists.txt",
                    "add_library(plenara_core STATIC Numbers.cpp)\n"
                    "target_include_directories(plenara_core PUBLIC ${PROJECT_SOURCE_DIR}/src)\n"
                    "set(below plenara_sizing)\n"
                    "target_link_libraries(plenara_core INTERFACE ${below})\n"},
                   // link_libraries(); a link made from src/CMakeLists.txt, through a
                   // target of no folder; a folder's source built into another library.
                   {"src/app/CMakeLists.txt", "link_libraries(plenara_reports)\n"
                                              "add_executable(plenara main.cpp)\n"
                                              "target_link_libraries(plenara PRIVATE plenara_gui plenara_core)\n"},
                   {"src/CMakeLists.txt", "foreach(d core sizing tree reports gui app)\n  add_subdirectory(${d})\nendforeach()\n"
                                          "add_library(relay INTERFACE)\n"
                                          "target_link_libraries(relay INTERFACE plenara_gui)\n"
                                          "target_link_libraries(plenara_reports PRIVATE relay)\n"
                                          "target_sources(plenara_reports PRIVATE tree/JobStore.cpp)\n"},
                   // An arrow that is not linked.
                   {"src/gui/CMakeLists.txt", "add_library(plenara_gui STATIC common/EditorPage.cpp mainwindow/MainWindow.cpp)\n"
                                              "target_link_libraries(plenara_gui PUBLIC plenara_core plenara_tree Qt6::Widgets)\n"},
               }
            << QStringList{
                   "tree: plenara_tree links plenara_reports, which its arrows in checklayers.sh do not allow",
                   "sizing: plenara_sizing links plenara_tree, which its arrows in checklayers.sh do not allow",
                   "links Qt Widgets or PrintSupport outside src/gui: plenara_sizing links Qt6::Widgets",
                   "core: plenara_core links plenara_sizing, which its arrows in checklayers.sh do not allow",
                   "app: plenara links plenara_reports, which its arrows in checklayers.sh do not allow",
                   "reports: plenara_reports links plenara_gui (through relay), which its arrows in checklayers.sh do "
                   "not allow",
                   "tree/JobStore.cpp is compiled into plenara_reports, not into plenara_tree",
                   "gui: plenara_gui does not link plenara_reports, an arrow in checklayers.sh",
               };
    }
    void check()
    {
        QFETCH(QList<File>, changes);
        QFETCH(QStringList, reported);
        QTemporaryDir dir;
        const QString source = dir.filePath("source");
        // Keyed by path, so a change overwrites the sound file of the same path, and the files are
        // written in sorted path order.
        QMap<QString, QByteArray> files;
        for (const File& f : soundTree() + changes)
            files[f.path] = f.text;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = QDir(source).filePath(it.key());
            // mkpath makes any missing parent folders, such as src/gui/common.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(it.value());
        }
        QProcess configure;
        // CMAKE_COMMAND, CXX_COMPILER and CHECKLAYERS must be defined as string macros when this
        // test is built. The compiler option is joined by literal concatenation. The wait is
        // 300000 ms, five minutes.
        configure.start(CMAKE_COMMAND, {"-S", source, "-B", dir.filePath("build"), "-DCMAKE_CXX_COMPILER=" CXX_COMPILER});
        QVERIFY(configure.waitForFinished(300000));
        // On failure, CMake's error output becomes the failure message.
        QVERIFY2(configure.exitCode() == 0, configure.readAllStandardError().constData());

        QProcess check;
        // The check script runs under bash and is given the build folder.
        check.start("bash", {CHECKLAYERS, dir.filePath("build")});
        QVERIFY(check.waitForFinished(300000));
        const QStringList lines = QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The last output line is left out of the comparison, so only the lines before it are
        // matched against the expected reports. If there is no output at all, mid(0, -1) returns
        // the empty list.
        QStringList found = lines.mid(0, lines.size() - 1);
        // Both lists are sorted, so the order in which the check prints its reports does not
        // matter.
        found.sort();
        reported.sort();
        QCOMPARE(found.join('\n'), reported.join('\n'));
        // The exit code must be 0 when nothing is expected and 1 when any report is.
        QCOMPARE(check.exitCode(), reported.isEmpty() ? 0 : 1);
        // The check must write nothing to its error output, whether it passes or fails.
        QVERIFY2(check.readAllStandardError().isEmpty(), "the check wrote to its error output");
    }
};

// Runs the test under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLayerCheck)
#include "testlayercheck.moc"
