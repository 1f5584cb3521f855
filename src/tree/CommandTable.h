#pragma once
// The tools of the main window (name, caption, shortcut) and the bands that hold
// them, in order. The dispatcher acts by tool name; the windows build one action
// per tool and the bars, drop-downs and pop-ups from the bands.
#include <QList>
#include <QString>
#include <QStringList>

namespace plenara {

enum class ToolKind { Command, Label, Spacer };

struct ToolDef {
    QString name;
    QString caption;       // "&" marks the access key
    QString shortcut;      // portable text, e.g. "Ctrl+S"; empty for none
    ToolKind kind = ToolKind::Command;
    bool visible = true;
    bool enabled = true;
    bool pictureOnly = false; // on the main bar: the picture without the caption
    QString opens;            // the drop-down band that the tool opens
};

enum class BandKind { Bar, DropDown, PopUp };

struct BandDef {
    QString name;
    BandKind kind;
    QString caption;
    QStringList tools;
};

const QList<ToolDef>& ToolTable();
const QList<BandDef>& BandTable();
const ToolDef* FindTool(const QString& name);
const BandDef* FindBand(const QString& name);

} // namespace plenara
