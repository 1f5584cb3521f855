#pragma once
// A job to report on: the data root with its databases, the design tree built
// from the working rows (each node's text its Name), and header texts the test
// chooses. Rows are written as "|" tables (support/NodeRows.h).
#include "core/DesignTree.h"
#include "reports/ReportTexts.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

namespace plenara::test {

class ReportJob {
public:
    ReportJob()
    {
        data.openAll();
        app().tree = &tree;
        SetReportTextSource([this] { return texts; });
    }
    ~ReportJob()
    {
        SetReportTextSource({});
        app().tree = nullptr;
    }

    // Writes the rows and puts every node of the job into the tree under its parent,
    // with its Name as text and its Tag.
    void rows(const QString& table)
    {
        InsertNodes(table);
        tree.clear();
        const auto all = app().JobDB.rows(
            QStringLiteral("SELECT Node, Parent, Name, Tag FROM nodes WHERE Job='working' ORDER BY Node"));
        for (const Row& r : all) {
            const QString key = QStringLiteral("n") + r.value(0).toString();
            TreeNode* parent = r.value(1).isNull() ? nullptr : tree.find(QStringLiteral("n") + r.value(1).toString());
            if (!tree.contains(key))
                tree.setTag(tree.add(parent, key, r.value(2).toString()), r.value(3).toString());
        }
    }

    // Two systems, Alpha (node 1) and Bravo (node 10), each with a trunk and runouts.
    void twoSystems()
    {
        rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|ESP|CFM|SP5|SP11|CPL|ASP|TotalSATEL|TotalRATEL|FR
            1|~|system|Alpha|0.5|1200|0.2|0.03|0.25|0.25|150|95|0.0833333
            10|~|system|Bravo|0.8|800|0.1|0.02|0.3|0.5|100|100|0.25
        )"));
        rows(QStringLiteral(R"(
            Node|Parent|Tag|Name|nameprefix|totaltel|CFM|DuctDia|Velocity|ductdianew|DuctWidth|ductlength
            2|1|trunk|Supply Trunk ST- 01||120|400|8|1145|9|8|10
            3|2|runout|Bath|SR-01|150|100|7|374|6|6|8
            4|2|runout|Den|SR-02|140|120|7|449|7|6|8
            11|10|trunk|Supply Trunk ST- 02||90|300|7|1122|8|8|9
            12|11|runout|Kitchen|SR-03|100|150|7|561|7|6|9
        )"));
    }

    DataRoot data;
    DesignTree tree;
    ReportTexts texts;
};

} // namespace plenara::test
