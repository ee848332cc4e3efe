#pragma once

// The game editor's exposers and what they show: the persistent field set of
// each exposer (names, labels, sizes, flags, formats), the layout lines of its
// data-entry panels and the columns of its two grids. The editor builds its
// fields and panels from these tables; tests read them too.

#include "model/CNConfig.h"

#include <QString>
#include <QStringList>

#include <span>

class TDataSet;
class TQVInstantExposer;
class TField;

enum TInputFieldFlag : unsigned {
    ifRequired = 0x1,
    ifReadOnly = 0x2,
    ifHidden = 0x4,
    ifCalculated = 0x8, // a string field the editor works out, not an attribute
    ifSexValues = 0x10, // a combo box of the team's allowed "Sex" values
};

struct TInputFieldSpec {
    const char* Name;
    const char* Label = nullptr; // display label (the edit caption and column title read it)
    int Size = 0;                // 0: the attribute's size
    unsigned Flags = 0;          // TInputFieldFlag
    const char* DisplayFormat = nullptr; // numbers and dates
    const char* Title = nullptr;         // a column title other than the label
};
using TInputFieldSet = std::span<const TInputFieldSpec>;

// One per exposer.
enum TInputExposer { ieGame, ieQuarters, ieTeam, iePlayers, ieScoring };
TInputFieldSet InputFieldSet(TInputExposer exposer);
// The model class the exposer shows.
QString InputObjectClass(TInputExposer exposer);

// The edit mask of the game's Date_Time (set when the editor is created).
inline constexpr const char* DateTimeEditMask = "!99/99/9999 99:99;1; ";

// Makes the exposer's persistent fields from the set: the field classes the
// exposer itself would give each attribute, then the set's labels, sizes,
// flags and formats. Raises EDatabaseError naming a field the class lacks.
// sexValues/sexDescriptions fill the fields flagged ifSexValues.
void CreateInputFields(TQVInstantExposer& exposer, TInputExposer which,
                       const QStringList& sexValues, const QStringList& sexDescriptions);

// Played_Time_str: the playing time as "mm:ss", every minute counted (PlayedTimeStr).
void CalcPlayedTimeStr(TDataSet* dataSet);

// The data-entry panels and their layout lines, verbatim.
enum TInputPanel { ipGame, ipGameSpecifics, ipTeam, ipPlayer, ipScoring };
struct TInputPanelSpec {
    const char* Name;
    TInputExposer Exposer;
    std::span<const char* const> Lines;
};
const TInputPanelSpec& InputPanel(TInputPanel panel);
// The lines joined by line breaks, as the panel takes them.
QString InputLayoutText(TInputPanel panel);

// Grid columns: field, width and, when given, a title of its own.
struct TInputColumnSpec {
    const char* Field;
    int Width;
    const char* Title = nullptr;
};
std::span<const TInputColumnSpec> QuarterColumns();
std::span<const TInputColumnSpec> PlayerColumns();

// The colour role of a roster-grid column; none for the plain columns.
bool PlayerColumnColorRole(const QString& fieldName, TColorAttribute& role);
