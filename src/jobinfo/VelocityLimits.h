#pragma once
// The thirteen boxes of the tab "Velocity Setpoints" (fpDuct(0) to fpDuct(12)): what
// each shows when the screen fills it, and what a typed text does to its settings
// row and its settings cache integer, which change together or not at all.
#include <QString>
#include <array>
#include <optional>

namespace plenara {

struct VelocityBox {
    const char* option;   // settings row and cache integer
    const char* rowLabel; // "Target Velocity", "Min. Velocity", "Max.Velocity", "Default CFM per Runout"
    bool supply;          // supply or return side
    bool trunk;           // trunk or branch ducts
    const char* unit;     // "FPM" or "CFM"
};

// By box index 0 to 12.
const std::array<VelocityBox, 13>& VelocityBoxes();

// PopSetup for one box: the row's value1 as stored; when the start-up refused that
// value, the number in use with a note saying so. nullopt without a row (the box
// stays as it is). Raises on a database failure.
struct VelocityFill {
    QString text;
    QString note;
};
std::optional<VelocityFill> FillVelocityBox(int index);

// The value in effect for a box: its settings cache integer.
int VelocityInUse(int index);

// fpDuct_Change: a text whose half-even rounding is a number from 1 to 32767 is
// stored as typed in value1 (the row is added when missing), and then its rounded
// number goes into the cache. Anything else, or a failed write, keeps the row and the
// cache as they were; the note says why. Every keystroke stores, so a text refused
// after its prefixes were taken would leave a prefix in effect: with editStart (the
// text in effect when the edit of the box began) a refused text puts that back in
// the row and the cache, and the note names it.
struct VelocityChange {
    bool stored = false;
    bool restored = false; // editStart is in effect again
    QString note;          // empty when stored
    // The text stored: the text typed, or the number's shortest text when the
    // typed one is longer than value1 keeps (255 characters).
    QString storedText;
};
VelocityChange StoreVelocity(int index, const QString& text, const QString& editStart = {});

} // namespace plenara
