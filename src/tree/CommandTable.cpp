/*
 * Builds the static tables of tools and bands from which the main window makes its actions, bars,
 * drop-downs and pop-ups. Each tool starts from cmd and is adjusted by wrapping helpers that each
 * set one field on a copy and return it, so calls nest, as in opens(cmd("mnuFile", "&File"),
 * "popFile"). Bands list tool names in display order, and a tool may sit on more than one band:
 * mnuFileNew is on both mnuMain and popFile. FindTool and FindBand look up by exact name and
 * return pointers into the static lists.
 */
#include "CommandTable.h"

namespace plenara {

namespace {
// Texts are read as Latin-1, so the literals must stay in that range; with no shortcut given, the
// field is the empty text.
ToolDef cmd(const char* name, const char* caption, const char* shortcut = "")
{
    ToolDef t;
    t.name = QString::fromLatin1(name);
    t.caption = QString::fromLatin1(caption);
    t.shortcut = QString::fromLatin1(shortcut);
    return t;
}
// Hiding alone keeps the tool enabled; only an explicit false disables it, as for mnuVerolan.
ToolDef hidden(ToolDef t, bool enabled = true)
{
    t.visible = false;
    t.enabled = enabled;
    return t;
}
ToolDef pictureOnly(ToolDef t)
{
    t.pictureOnly = true;
    return t;
}
// The band named here is looked up in BandTable by name: mnuFile opens popFile and mnuHelp opens
// popHelp.
ToolDef opens(ToolDef t, const char* band)
{
    t.opens = QString::fromLatin1(band);
    return t;
}
// Used for the label of the items bar and the spacer of the main bar, whose empty caption is kept.
ToolDef kind(ToolDef t, ToolKind k)
{
    t.kind = k;
    return t;
}
} // namespace

const QList<ToolDef>& ToolTable()
{
    // A function-local static: it is built on the first call and lives to the end of the program,
    // so the pointers that FindTool returns stay valid.
    static const QList<ToolDef> tools = {
        // main bar
        opens(cmd("mnuFile", "&File"), "popFile"),
        cmd("mnuReports", "&Reports"),
        opens(cmd("mnuHelp", "&Help"), "popHelp"),
        pictureOnly(cmd("mnuFileNew", "&New")),
        pictureOnly(cmd("mnuFileOpen", "&Open...", "Ctrl+O")),
        pictureOnly(cmd("mnuFileSave", "&Save", "Ctrl+S")),
        hidden(cmd("mnuVerolan", "Verolan"), false),
        cmd("mnuCalculator", "Calculator"),
        hidden(cmd("mnuOSK", "On Screen Keyboard")),
        kind(cmd("mnuSpacer", ""), ToolKind::Spacer),
        hidden(cmd("mnuDebugToggle", "&Debug Mode")),
        // File and Help drop-downs
        cmd("mnuFileBackup", "&Backup..."),
        cmd("mnuFileRestore", "&Restore..."),
        cmd("mnuFileCRDB", "Compact/&Repair DBs"),
        cmd("mnuFileExit", "E&xit\tAlt+F4"),
        cmd("UserManual", "User Manual...."),
        cmd("mnuHelpUpdates", "Check for &Updates..."),
        cmd("mnuHelpAbout", "&About..."),
        // items bar
        kind(cmd("ItemLabel1", "Click an item to add:"), ToolKind::Label),
        cmd("ItemSystem", "System"),
        cmd("ItemRoom", "Supply Trunk"),
        cmd("ItemWall", "Supply Runouts"),
        cmd("ItemCeiling", "Return Trunk"),
        cmd("ItemReturnRout", "Return Runouts"),
        cmd("ItemDelete", "Delete"),
        // the tree's pop-up and the tablet drop's pop-up
        cmd("mnuTreeCut", "Cut"),
        cmd("mnuTreeCopy", "Copy"),
        cmd("mnuTreePaste", "Paste"),
        cmd("mnuTreeDelete", "Delete"),
        cmd("mnuTRExpandSubs", "Expand all"),
        cmd("mnuTRCollapseSubs", "Collapse all"),
        cmd("popDragCopy", "Copy Item"),
        cmd("popDragMove", "Move Item"),
        // held on no shown band
        cmd("ItemZone", "Zone"),
        cmd("ItemWindow", "Window"),
        cmd("ItemDoor", "Supply Runouts"),
        cmd("ItemFloor", "Trunk Ftg."),
        cmd("mnuReportsSystem", "System Report"),
    };
    return tools;
}

// Bands name their tools by text; a name with no tool in ToolTable makes FindTool return null for
// it.
const QList<BandDef>& BandTable()
{
    // Turns a list of C strings into a QStringList, read as Latin-1 like the tools' texts.
    auto L = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out << QString::fromLatin1(n);
        return out;
    };
    // The tree's pop-up has an empty caption, while popDrag's caption is its own name.
    static const QList<BandDef> bands = {
        {QStringLiteral("mnuMain"), BandKind::Bar, QStringLiteral("Menu"),
         L({"mnuFile", "mnuReports", "mnuHelp", "mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuVerolan",
            "mnuCalculator", "mnuOSK", "mnuSpacer", "mnuDebugToggle"})},
        {QStringLiteral("popFile"), BandKind::DropDown, QStringLiteral("&File"),
         L({"mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileBackup", "mnuFileRestore", "mnuFileCRDB",
            "mnuFileExit"})},
        {QStringLiteral("popHelp"), BandKind::DropDown, QStringLiteral("&Help"),
         L({"UserManual", "mnuHelpUpdates", "mnuHelpAbout"})},
        {QStringLiteral("mnuItems"), BandKind::Bar, QStringLiteral("Items"),
         L({"ItemLabel1", "ItemSystem", "ItemRoom", "ItemWall", "ItemCeiling", "ItemReturnRout", "ItemDelete"})},
        {QStringLiteral("popTreeRight"), BandKind::PopUp, QString(),
         L({"mnuTreeCut", "mnuTreeCopy", "mnuTreePaste", "mnuTreeDelete", "mnuTRExpandSubs", "mnuTRCollapseSubs"})},
        {QStringLiteral("popDrag"), BandKind::PopUp, QStringLiteral("popDrag"), L({"popDragCopy", "popDragMove"})},
        {QStringLiteral("popReports"), BandKind::PopUp, QStringLiteral("Reports"), L({"mnuReportsSystem"})},
    };
    return bands;
}

const ToolDef* FindTool(const QString& name)
{
    // A linear scan that returns the first tool with that name, compared with its case; null when
    // there is none.
    for (const ToolDef& t : ToolTable())
        if (t.name == name)
            return &t;
    return nullptr;
}

const BandDef* FindBand(const QString& name)
{
    // Same as FindTool: a linear scan by exact name, and null when no band matches.
    for (const BandDef& b : BandTable())
        if (b.name == name)
            return &b;
    return nullptr;
}

} // namespace plenara
