// The layer check on a small tree of its own: a wrong include in either form, in a
// source file or a header, and a folder whose target_link_libraries and arrows
// differ must each fail it by name; system headers with a folder in their name and
// a tree that keeps the arrows pass it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct File {
    QString path;
    QByteArray text;
};

// Folders that keep the arrows: each links what it may include from.
QList<File> soundTree()
{
    return {
        {"core/CMakeLists.txt", "add_library(plenara_core STATIC)\n"
                                "target_link_libraries(plenara_core PUBLIC Qt6::Core) # no other folder\n"},
        {"core/Numbers.h", "#pragma once\n#include <QtCore/QString>\n#include <sys/stat.h>\n"},
        {"sizing/CMakeLists.txt", "target_link_libraries(plenara_sizing PUBLIC plenara_core)\n"},
        {"sizing/DuctSize.cpp", "#include \"core/Numbers.h\"\n#include <core/Numbers.h>\n"},
        {"tree/CMakeLists.txt", "target_link_libraries(plenara_tree PUBLIC\n  plenara_core\n  plenara_sizing)\n"},
        {"tree/JobStore.cpp", "#include \"sizing/DuctSize.h\"\n"},
        {"reports/CMakeLists.txt",
         "target_link_libraries(plenara_reports PUBLIC plenara_core plenara_sizing plenara_tree plenara_jobinfo)\n"},
        {"reports/Report.h", "#pragma once\n#include \"tree/JobStore.h\"\n"},
        {"gui/CMakeLists.txt", "target_link_libraries(plenara_gui PUBLIC plenara_core plenara_tree plenara_editors "
                               "plenara_jobinfo plenara_reports plenara_backup Qt6::Widgets)\n"},
        {"gui/common/EditorPage.h", "#pragma once\n#include <QWidget>\n"},
        {"gui/mainwindow/MainWindow.cpp", "#include <gui/common/EditorPage.h>\n#include <reports/Report.h>\n"},
        {"app/CMakeLists.txt", "target_link_libraries(plenara PRIVATE plenara_gui plenara_core)\n"},
    };
}

} // namespace

class TestLayerCheck : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QList<File>>("changes");
        QTest::addColumn<QStringList>("reported"); // empty: the check passes
        QTest::newRow("a tree that keeps the arrows") << QList<File>{} << QStringList{};
        QTest::newRow("wrong includes in a source file and a header")
            << QList<File>{{"tree/Clipboard.cpp", "#include <QString>\n#include <reports/Report.h>\n"},
                           {"core/Tree.h", "#pragma once\n  #  include \"sizing/DuctSize.h\"\n"}}
            << QStringList{"tree includes from reports: tree/Clipboard.cpp:2",
                           "core includes from sizing: core/Tree.h:2"};
        QTest::newRow("an include that points up inside gui")
            << QList<File>{{"gui/common/Helper.cpp", "#include <gui/mainwindow/MainWindow.h>\n"}}
            << QStringList{"gui/common includes from gui/mainwindow: gui/common/Helper.cpp:1"};
        QTest::newRow("a library that links against the arrows")
            << QList<File>{{"tree/CMakeLists.txt",
                            "target_link_libraries(plenara_tree PUBLIC plenara_core plenara_sizing plenara_reports)\n"}}
            << QStringList{"tree: plenara_tree links plenara_reports, which its arrows in checklayers.sh do not "
                           "allow"};
        QTest::newRow("an arrow that the library does not link")
            << QList<File>{{"app/CMakeLists.txt", "target_link_libraries(plenara PRIVATE plenara_gui)\n"}}
            << QStringList{"app: plenara does not link plenara_core, an arrow in checklayers.sh"};
    }
    void check()
    {
        QFETCH(QList<File>, changes);
        QFETCH(QStringList, reported);
        QTemporaryDir src;
        QMap<QString, QByteArray> files;
        for (const File& f : soundTree() + changes)
            files[f.path] = f.text;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QVERIFY(QDir(src.path()).mkpath(QFileInfo(it.key()).path()));
            QFile out(src.filePath(it.key()));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(it.value());
        }
        QProcess check;
        check.start("bash", {CHECKLAYERS, src.path()});
        QVERIFY(check.waitForFinished());
        const QStringList lines = QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(check.exitCode(), reported.isEmpty() ? 0 : 1);
        QStringList found = lines.mid(0, lines.size() - 1);
        found.sort();
        reported.sort();
        QCOMPARE(found, reported);
    }
};

QTEST_GUILESS_MAIN(TestLayerCheck)
#include "testlayercheck.moc"
