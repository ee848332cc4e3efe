/*
 * Defines the persistent game model: the metadata of every stored class (attributes and published
 * properties), registered once with the object framework, and the behaviour of the game, its two
 * teams, players, quarters, events, shots and scoring rules. A TCNGame holds its teams, rules, Id
 * sequence, quarters, event and shot types and events as parts, and each part reaches its
 * container through Owner(), so lookups from player to team to game give null for an object
 * standing alone. Counter setters push their effects upward into team points, the current
 * quarter's counts, the score and the registered views. Before a save, RecalcDerivedValues writes
 * the derived texts and totals, rebuilding only event texts whose inputs changed.
 */
#include "model/MScoring.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNEventi.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/QVInstantMessages.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"

#include <climits>

namespace {

using AT = TInstantAttributeType;
using PK = TInstantPropertyKind;

// Fills the metadata of one attribute. Size 0 and empty strings are the defaults for attributes
// without a length, default value, part class or edit mask.
TInstantAttributeMetadata Attr(const QString& name, AT type, int size = 0,
                               const QString& defaultValue = QString(),
                               const QString& objectClass = QString(),
                               const QString& editMask = QString()) {
    TInstantAttributeMetadata m;
    m.Name = name;
    m.AttributeType = type;
    m.Size = size;
    m.DefaultValue = defaultValue;
    m.ObjectClassName = objectClass;
    m.EditMask = editMask;
    return m;
}

// A value worked out from others for the game sheet's expressions; never in a file.
TInstantAttributeMetadata Derived(const QString& name) {
    // Built as a plain string attribute and then marked not stored; RecalcScoreColumns fills the
    // ones declared with this helper.
    TInstantAttributeMetadata m = Attr(name, AT::atString);
    m.IsStored = false;
    return m;
}

// The sixteen codes in the order the team, player and rules entries list them.
constexpr std::array<TStatCode, StatCodeCount> ModelCodeOrder = {
    scKO_PF, scKO_TF, scKO_TO,  scKO_BA,  scKO_T1, scKO_T2, scKO_T3, scOK_AST,
    scOK_FA, scOK_ST, scOK_DEF, scOK_OFF, scOK_BS, scOK_T1, scOK_T2, scOK_T3,
};

QString Str(const char* s) {
    return QString::fromLatin1(s);
}

// Minutes and seconds of a clock value, joined by ':'. It is used for quarter timers, stamped
// items and played times.
QString TimeMinSec(TDateTime value) {
    return TimeToMinSecStr(Variant::FromDateTime(value), u':');
}

// A clock value in whole milliseconds, so that a second taken from the clock
// is exactly the second given to the players.
qint64 ToMSecs(TDateTime value) {
    // MSecsPerDay turns the day fraction into milliseconds, and qRound64 rounds to the nearest
    // one; half a second gives 500.
    return qRound64(value * MSecsPerDay);
}
// The inverse of ToMSecs; converting a millisecond count here and back with ToMSecs gives the same
// count.
TDateTime FromMSecs(qint64 msecs) {
    return double(msecs) / MSecsPerDay;
}

// Quarter lengths become clock values of hour 0, so a length must lie in 1..59.
void CheckQuarterLength(int minutes, const QString& label) {
    // Raises EConvertError naming the value and the field's label. For example, 0 and 60 raise,
    // while 10 passes.
    if (minutes < 1 || minutes > 59)
        throw EConvertError(Format(VALORE_CAMPO_ERRATO(), {QString::number(minutes), label}));
}

// Empty once leading and trailing blanks and control characters are gone.
bool IsBlank(const QString& value) {
    return Trim(value).isEmpty();
}

// Published properties.
template <class C>
void PubInt(TInstantClassMetadata& m, const QString& name, std::function<int(const C&)> get,
            std::function<void(C&, int)> set = {}) {
    // Each published property wraps typed lambdas: the getter casts the framework's object to C
    // and boxes the result in a Variant. A setter is installed only when one is given, so a
    // property published without set is read-only.
    TInstantPropertyInfo p;
    p.Name = name;
    p.Kind = PK::pkInteger;
    p.Get = [get](const TInstantObject& o) { return Variant(get(static_cast<const C&>(o))); };
    if (set)
        p.Set = [set](TInstantObject& o, const Variant& v) {
            set(static_cast<C&>(o), v.AsInteger());
        };
    m.Publish(std::move(p));
}

// The same shape as PubInt, for string properties read and written through Variant strings.
template <class C>
void PubStr(TInstantClassMetadata& m, const QString& name, std::function<QString(const C&)> get,
            std::function<void(C&, const QString&)> set = {}) {
    TInstantPropertyInfo p;
    p.Name = name;
    p.Kind = PK::pkString;
    p.Get = [get](const TInstantObject& o) { return Variant(get(static_cast<const C&>(o))); };
    if (set)
        p.Set = [set](TInstantObject& o, const Variant& v) {
            set(static_cast<C&>(o), v.AsString());
        };
    m.Publish(std::move(p));
}

template <class C>
void PubBool(TInstantClassMetadata& m, const QString& name, std::function<bool(const C&)> get,
             std::function<void(C&, bool)> set = {}) {
    TInstantPropertyInfo p;
    p.Name = name;
    p.Kind = PK::pkBoolean;
    p.Get = [get](const TInstantObject& o) { return Variant(get(static_cast<const C&>(o))); };
    if (set)
        p.Set = [set](TInstantObject& o, const Variant& v) {
            set(static_cast<C&>(o), v.AsBoolean());
        };
    m.Publish(std::move(p));
}

template <class C>
void PubFloat(TInstantClassMetadata& m, const QString& name, std::function<double(const C&)> get,
              std::function<void(C&, double)> set = {}) {
    TInstantPropertyInfo p;
    p.Name = name;
    p.Kind = PK::pkFloat;
    p.Get = [get](const TInstantObject& o) { return Variant(get(static_cast<const C&>(o))); };
    if (set)
        p.Set = [set](TInstantObject& o, const Variant& v) {
            set(static_cast<C&>(o), v.AsFloat());
        };
    m.Publish(std::move(p));
}

// Dates go through Variant::FromDateTime and AsDateTime rather than the plain Variant constructor
// used by the other kinds.
template <class C>
void PubDate(TInstantClassMetadata& m, const QString& name, std::function<TDateTime(const C&)> get,
             std::function<void(C&, TDateTime)> set = {}) {
    TInstantPropertyInfo p;
    p.Name = name;
    p.Kind = PK::pkDateTime;
    p.Get = [get](const TInstantObject& o) {
        return Variant::FromDateTime(get(static_cast<const C&>(o)));
    };
    if (set)
        p.Set = [set](TInstantObject& o, const Variant& v) {
            set(static_cast<C&>(o), v.AsDateTime());
        };
    m.Publish(std::move(p));
}

// Object properties only read: GetObject returns the part the owner holds, and no setter is
// installed.
template <class C, class T>
void PubObject(TInstantClassMetadata& m, const QString& name, const QString& className,
               std::function<T*(const C&)> get) {
    TInstantPropertyInfo p;
    p.Name = name;
    p.Kind = PK::pkObject;
    p.ObjectClassName = className;
    p.GetObject = [get](const TInstantObject& o) -> TInstantObject* {
        return get(static_cast<const C&>(o));
    };
    m.Publish(std::move(p));
}

// The class name comes from T::ModelClassName(), and the factory lambda makes a fresh T with new
// each time the framework asks for one.
template <class T>
std::unique_ptr<TInstantClassMetadata> MakeClass(const QString& parent,
                                                 std::vector<TInstantAttributeMetadata> attrs) {
    return std::make_unique<TInstantClassMetadata>(T::ModelClassName(), parent, std::move(attrs),
                                                   [] { return new T; });
}

// Writes go through SetCounter, so a value set through the published property has the same effects
// as a direct call: quarter fouls, team points and the score follow.
void PublishPlayerCounter(TInstantClassMetadata& m, TStatCode code) {
    PubInt<TCNPlayer>(
        m, StatCodeName(code), [code](const TCNPlayer& p) { return p.Counter(code); },
        [code](TCNPlayer& p, int v) { p.SetCounter(code, v); });
}

// Every class's metadata is built into a local list first and registered only at the end, so a
// throw while building one leaves none registered. The names given to Attr must match those each
// AfterCreateAttributes looks up.
void RegisterAll() {
    QVInstantObjectClass();
    const QString base = QStringLiteral("TQVInstantObject");
    const QString cnObject = QStringLiteral("TCNObject");
    std::vector<std::unique_ptr<TInstantClassMetadata>> classes;

    // TCNEvent
    {
        // The Id strings link an event to its type, player, quarter and team by value, not by
        // pointer; EventProperty holds the event's TCNProperty parts.
        auto c = MakeClass<TCNEvent>(
            cnObject,
            {Attr("IdTipo", AT::atString, 32), Attr("EventTime", AT::atInteger),
             Attr("EventDateTime", AT::atDateTime), Attr("IdPlayer", AT::atString, 32),
             Attr("EventProperty", AT::atParts, 0, {}, "TCNProperty"),
             Attr("IdGameTime", AT::atString, 32), Attr("IdTeamPlayer", AT::atString, 32)});
        auto& m = *c;
        PubDate<TCNEvent>(
            m, "EventDateTime", [](const TCNEvent& e) { return e.EventDateTime(); },
            [](TCNEvent& e, TDateTime v) { e.SetEventDateTime(v); });
        PubStr<TCNEvent>(
            m, "IdPlayer", [](const TCNEvent& e) { return e.IdPlayer(); },
            [](TCNEvent& e, const QString& v) { e.SetIdPlayer(v); });
        PubStr<TCNEvent>(
            m, "IdTeamPlayer", [](const TCNEvent& e) { return e.IdTeamPlayer(); },
            [](TCNEvent& e, const QString& v) { e.SetIdTeamPlayer(v); });
        PubStr<TCNEvent>(
            m, "IdGameTime", [](const TCNEvent& e) { return e.IdGameTime(); },
            [](TCNEvent& e, const QString& v) { e.SetIdGameTime(v); });
        PubStr<TCNEvent>(
            m, "IdTipo", [](const TCNEvent& e) { return e.IdTipo(); },
            [](TCNEvent& e, const QString& v) { e.SetIdTipo(v); });
        PubInt<TCNEvent>(
            m, "EventTime", [](const TCNEvent& e) { return e.EventTime(); },
            [](TCNEvent& e, int v) { e.SetEventTime(v); });
        // These texts have no attribute behind them: they are worked out from the game on each
        // read and are available to expressions only.
        PubStr<TCNEvent>(m, "TempoAsString", [](const TCNEvent& e) { return e.TempoAsString(); });
        PubStr<TCNEvent>(m, "TimerAsString", [](const TCNEvent& e) { return e.TimerAsString(); });
        PubStr<TCNEvent>(m, "TipoEventoAsString",
                         [](const TCNEvent& e) { return e.TipoEventoAsString(); });
        PubStr<TCNEvent>(m, "TeamAsString", [](const TCNEvent& e) { return e.TeamAsString(); });
        PubStr<TCNEvent>(m, "PlayerAsString", [](const TCNEvent& e) { return e.PlayerAsString(); });
        classes.push_back(std::move(c));
    }
    // TCNEventType
    {
        auto c = MakeClass<TCNEventType>(cnObject, {Attr("Category", AT::atInteger)});
        PubInt<TCNEventType>(
            *c, "Category", [](const TCNEventType& e) { return e.Category(); },
            [](TCNEventType& e, int v) { e.SetCategory(v); });
        classes.push_back(std::move(c));
    }
    // Fouls, team rebounds and time-outs share these two attributes and the published properties
    // below through TCNTimedItem.
    const std::vector<TInstantAttributeMetadata> timedAttrs = {Attr("Quarter_Num", AT::atInteger),
                                                               Attr("Timer", AT::atDateTime)};
    const auto publishTimed = [](TInstantClassMetadata& m) {
        PubInt<TCNTimedItem>(
            m, "Quarter_Num", [](const TCNTimedItem& t) { return t.Quarter_Num(); },
            [](TCNTimedItem& t, int v) { t.SetQuarter_Num(v); });
        PubDate<TCNTimedItem>(
            m, "Timer", [](const TCNTimedItem& t) { return t.Timer(); },
            [](TCNTimedItem& t, TDateTime v) { t.SetTimer(v); });
        PubStr<TCNTimedItem>(m, "TimerStr", [](const TCNTimedItem& t) { return t.TimerStr(); });
    };
    // TCNFoul
    {
        auto c = MakeClass<TCNFoul>(base, timedAttrs);
        publishTimed(*c);
        classes.push_back(std::move(c));
    }
    // TCNGame
    {
        // UseShootingMap defaults to "TRUE" and ShootingMapType to "STD". Date_Time carries an
        // edit mask for input, and Overtime_Title is the derived column title RecalcScoreColumns
        // writes.
        auto c = MakeClass<TCNGame>(
            base, {Attr("Opponents", AT::atPart, 0, {}, "TCNTeam"),
                   Attr("Bonus_Fouls", AT::atInteger),
                   Attr("Competition", AT::atString, 40),
                   Attr("SCMCode", AT::atString, 32),
                   Attr("DateTimeStr", AT::atString, 16),
                   Attr("Date_Time", AT::atDateTime, 0, {}, {}, "!99/99/9999 99:99;1; "),
                   Attr("Regular_Quarter_Duration", AT::atInteger),
                   Attr("Extratime_Duration", AT::atInteger),
                   Attr("Fouls_for_expulsion", AT::atInteger),
                   Attr("Turn", AT::atString, 40),
                   Attr("Place", AT::atString, 50),
                   Attr("Regular_quarter_count", AT::atInteger),
                   Attr("Num_Players", AT::atInteger),
                   Attr("Num_Players_Available", AT::atInteger),
                   Attr("Scoring_Rules", AT::atPart, 0, {}, "TCNScoring"),
                   Attr("Team", AT::atPart, 0, {}, "TCNTeam"),
                   Attr("Season", AT::atString, 30),
                   Attr("Status", AT::atInteger),
                   Attr("Quarters", AT::atParts, 0, {}, "TCNQuarter"),
                   Attr("Timer_active", AT::atBoolean),
                   Attr("ThrowType", AT::atParts, 0, {}, "TCNShootType"),
                   Attr("EventType", AT::atParts, 0, {}, "TCNEventType"),
                   Attr("IdSequence", AT::atPart, 0, {}, "TCNIdSequence"),
                   Attr("Events", AT::atParts, 0, {}, "TCNEvent"),
                   Attr("UseShootingMap", AT::atBoolean, 0, "TRUE"),
                   Attr("UseShootingMap_Opponents", AT::atBoolean),
                   Attr("IdFileName", AT::atString, 100),
                   Attr("ShootingMapType", AT::atString, 3, "STD"),
                   Attr("AutoStopTimeOnFouls", AT::atBoolean),
                   Attr("DoubleTeam", AT::atBoolean),
                   Derived("Overtime_Title")});
        auto& m = *c;
        using G = TCNGame;
        PubObject<G, TCNTeam>(m, "Opponents", "TCNTeam", [](const G& g) { return g.Opponents(); });
        PubBool<G>(
            m, "AutoStopTimeOnFouls", [](const G& g) { return g.AutoStopTimeOnFouls(); },
            [](G& g, bool v) { g.SetAutoStopTimeOnFouls(v); });
        PubInt<G>(
            m, "Bonus_Fouls", [](const G& g) { return g.Bonus_Fouls(); },
            [](G& g, int v) { g.SetBonus_Fouls(v); });
        PubStr<G>(
            m, "Competition", [](const G& g) { return g.Competition(); },
            [](G& g, const QString& v) { g.SetCompetition(v); });
        PubStr<G>(
            m, "SCMCode", [](const G& g) { return g.SCMCode(); },
            [](G& g, const QString& v) { g.SetSCMCode(v); });
        // Published without a setter: the getter rewrites the attribute from Date_Time on each
        // read.
        PubStr<G>(m, "DateTimeStr", [](const G& g) { return g.DateTimeStr(); });
        PubDate<G>(
            m, "Date_Time", [](const G& g) { return g.Date_Time(); },
            [](G& g, TDateTime v) { g.SetDate_Time(v); });
        PubInt<G>(
            m, "Regular_Quarter_Duration", [](const G& g) { return g.Regular_Quarter_Duration(); },
            [](G& g, int v) { g.SetRegular_Quarter_Duration(v); });
        PubInt<G>(
            m, "Extratime_Duration", [](const G& g) { return g.Extratime_Duration(); },
            [](G& g, int v) { g.SetExtratime_Duration(v); });
        PubInt<G>(
            m, "Fouls_for_expulsion", [](const G& g) { return g.Fouls_for_expulsion(); },
            [](G& g, int v) { g.SetFouls_for_expulsion(v); });
        PubStr<G>(
            m, "Turn", [](const G& g) { return g.Turn(); },
            [](G& g, const QString& v) { g.SetTurn(v); });
        PubObject<G, TCNIdSequence>(m, "IdSequence", "TCNIdSequence",
                                    [](const G& g) { return g.IdSequence(); });
        PubStr<G>(
            m, "Place", [](const G& g) { return g.Place(); },
            [](G& g, const QString& v) { g.SetPlace(v); });
        PubInt<G>(
            m, "Regular_quarter_count", [](const G& g) { return g.Regular_quarter_count(); },
            [](G& g, int v) { g.SetRegular_quarter_count(v); });
        PubInt<G>(
            m, "Num_Players", [](const G& g) { return g.Num_Players(); },
            [](G& g, int v) { g.SetNum_Players(v); });
        PubInt<G>(
            m, "Num_Players_Available", [](const G& g) { return g.Num_Players_Available(); },
            [](G& g, int v) { g.SetNum_Players_Available(v); });
        PubStr<G>(m, "IdFileName", [](const G& g) { return g.IdFileName(); });
        PubObject<G, TCNScoring>(m, "Scoring_Rules", "TCNScoring",
                                 [](const G& g) { return g.Scoring_Rules(); });
        PubObject<G, TCNTeam>(m, "Team", "TCNTeam", [](const G& g) { return g.Team(); });
        PubStr<G>(
            m, "Season", [](const G& g) { return g.Season(); },
            [](G& g, const QString& v) { g.SetSeason(v); });
        PubInt<G>(
            m, "Status", [](const G& g) { return g.Status(); },
            [](G& g, int v) { g.SetStatus(v); });
        PubBool<G>(
            m, "Timer_active", [](const G& g) { return g.Timer_active(); },
            [](G& g, bool v) { g.SetTimer_active(v); });
        PubStr<G>(
            m, "ShootingMapType", [](const G& g) { return g.ShootingMapType(); },
            [](G& g, const QString& v) { g.SetShootingMapType(v); });
        PubBool<G>(
            m, "UseShootingMap", [](const G& g) { return g.UseShootingMap(); },
            [](G& g, bool v) { g.SetUseShootingMap(v); });
        PubBool<G>(
            m, "UseShootingMap_Opponents", [](const G& g) { return g.UseShootingMap_Opponents(); },
            [](G& g, bool v) { g.SetUseShootingMap_Opponents(v); });
        PubBool<G>(
            m, "DoubleTeam", [](const G& g) { return g.DoubleTeam(); },
            [](G& g, bool v) { g.SetDoubleTeam(v); });
        classes.push_back(std::move(c));
    }
    // TCNIdSequence
    {
        auto c = MakeClass<TCNIdSequence>(base, {Attr("NextId", AT::atInteger)});
        PubInt<TCNIdSequence>(
            *c, "NextId", [](const TCNIdSequence& s) { return s.NextId(); },
            [](TCNIdSequence& s, int v) { s.SetNextId(v); });
        classes.push_back(std::move(c));
    }
    // TCNObject
    classes.push_back(MakeClass<TCNObject>(base, {}));
    // TCNPlayer
    {
        // The player's attributes interleave the negative counters, name and number, and the
        // positive counters. Each counter attribute is named by StatCodeName, so
        // AfterCreateAttributes finds it under the same name.
        std::vector<TInstantAttributeMetadata> attrs = {
            Attr("ShootingMap", AT::atPart, 0, {}, "TCNShootingMap"), Attr("Height", AT::atInteger),
            Attr("PlayerSurname", AT::atString, 30), Attr("Picture", AT::atString, 50),
            Attr("PictureNoImage", AT::atString, 50)};
        for (TStatCode code : {scKO_PF, scKO_TF, scKO_TO, scKO_BA, scKO_T1, scKO_T2, scKO_T3})
            attrs.push_back(Attr(StatCodeName(code), AT::atInteger));
        attrs.push_back(Attr("PlayerName", AT::atString, 30));
        attrs.push_back(Attr("Number", AT::atInteger));
        for (TStatCode code :
             {scOK_AST, scOK_FA, scOK_ST, scOK_DEF, scOK_OFF, scOK_BS, scOK_T1, scOK_T2, scOK_T3})
            attrs.push_back(Attr(StatCodeName(code), AT::atInteger));
        for (const char* n : {"PER_T1", "PER_T2", "PER_T3"})
            attrs.push_back(Attr(Str(n), AT::atString, 5));
        attrs.push_back(Attr("Total_Points", AT::atInteger));
        attrs.push_back(Attr("Total_Rebounds", AT::atInteger));
        attrs.push_back(Attr("Position", AT::atString, 20));
        attrs.push_back(Attr("Score", AT::atInteger));
        attrs.push_back(Attr("PlayerNickname", AT::atString, 20));
        attrs.push_back(Attr("Status", AT::atInteger));
        attrs.push_back(Attr("TimeStr", AT::atString, 5));
        attrs.push_back(Attr("Played_Time", AT::atTime, 0, {}, {}, "!99:99;1; "));
        // The attempt totals default to "-1" in the metadata; TCNPlayer::AfterCreate sets them to
        // 0 for a new player.
        for (const char* n : {"TOT_T1", "TOT_T2", "TOT_T3"})
            attrs.push_back(Attr(Str(n), AT::atInteger, 0, "-1"));
        attrs.push_back(Attr("SF", AT::atBoolean));
        attrs.push_back(Attr("Weight", AT::atFloat));
        attrs.push_back(Attr("BirthDate", AT::atDateTime));
        attrs.push_back(Attr("Sex", AT::atString, 1));
        auto c = MakeClass<TCNPlayer>(base, std::move(attrs));
        auto& m = *c;
        using P = TCNPlayer;
        PubDate<P>(
            m, "BirthDate", [](const P& p) { return p.BirthDate(); },
            [](P& p, TDateTime v) { p.SetBirthDate(v); });
        // The Id is published as a player property, though it is not part of this class's
        // attribute list.
        PubStr<P>(
            m, "Id", [](const P& p) { return p.Id(); }, [](P& p, const QString& v) { p.SetId(v); });
        PubInt<P>(
            m, "Height", [](const P& p) { return p.Height(); },
            [](P& p, int v) { p.SetHeight(v); });
        PubStr<P>(
            m, "PlayerSurname", [](const P& p) { return p.PlayerSurname(); },
            [](P& p, const QString& v) { p.SetPlayerSurname(v); });
        PubStr<P>(
            m, "Picture", [](const P& p) { return p.Picture(); },
            [](P& p, const QString& v) { p.SetPicture(v); });
        PubStr<P>(m, "PictureNoImage", [](const P& p) { return p.PictureNoImage(); });
        for (TStatCode code : {scKO_PF, scKO_TF, scKO_TO, scKO_BA, scKO_T1, scKO_T2, scKO_T3})
            PublishPlayerCounter(m, code);
        PubObject<P, TCNShootingMap>(m, "ShootingMap", "TCNShootingMap",
                                     [](const P& p) { return p.ShootingMap(); });
        PubStr<P>(
            m, "PlayerName", [](const P& p) { return p.PlayerName(); },
            [](P& p, const QString& v) { p.SetPlayerName(v); });
        PubInt<P>(
            m, "Number", [](const P& p) { return p.Number(); },
            [](P& p, int v) { p.SetNumber(v); });
        for (TStatCode code :
             {scOK_AST, scOK_FA, scOK_ST, scOK_DEF, scOK_OFF, scOK_BS, scOK_T1, scOK_T2, scOK_T3})
            PublishPlayerCounter(m, code);
        PubInt<P>(m, "Total_Rebounds", [](const P& p) { return p.Total_Rebounds(); });
        PubStr<P>(
            m, "Position", [](const P& p) { return p.Position(); },
            [](P& p, const QString& v) { p.SetPosition(v); });
        PubInt<P>(
            m, "Score", [](const P& p) { return p.Score(); }, [](P& p, int v) { p.SetScore(v); });
        PubStr<P>(
            m, "Sex", [](const P& p) { return p.Sex(); },
            [](P& p, const QString& v) { p.SetSex(v); });
        PubBool<P>(
            m, "SF", [](const P& p) { return p.SF(); }, [](P& p, bool v) { p.SetSF(v); });
        PubStr<P>(m, "StatusStr", [](const P& p) { return p.StatusStr(); });
        PubStr<P>(
            m, "PlayerNickname", [](const P& p) { return p.PlayerNickname(); },
            [](P& p, const QString& v) { p.SetPlayerNickname(v); });
        PubInt<P>(
            m, "Status", [](const P& p) { return p.Status(); },
            [](P& p, int v) { p.SetStatus(v); });
        PubStr<P>(m, "TimeStr", [](const P& p) { return p.TimeStr(); });
        PubDate<P>(
            m, "Played_Time", [](const P& p) { return p.Played_Time(); },
            [](P& p, TDateTime v) { p.SetPlayed_Time(v); });
        // TOT_T, PER_T and PERC_T take a 1-based kind; the captured k picks it, so "TOT_T2" reads
        // TOT_T(2). PERC_T has no attribute and is worked out on each read.
        for (int k = 1; k <= 3; ++k)
            PubInt<P>(m, QStringLiteral("TOT_T%1").arg(k), [k](const P& p) { return p.TOT_T(k); });
        PubFloat<P>(
            m, "Weight", [](const P& p) { return p.Weight(); },
            [](P& p, double v) { p.SetWeight(v); });
        for (int k = 1; k <= 3; ++k)
            PubStr<P>(m, QStringLiteral("PER_T%1").arg(k), [k](const P& p) { return p.PER_T(k); });
        for (int k = 1; k <= 3; ++k)
            PubFloat<P>(m, QStringLiteral("PERC_T%1").arg(k),
                        [k](const P& p) { return p.PERC_T(k); });
        PubInt<P>(m, "Total_Points", [](const P& p) { return p.Total_Points(); });
        classes.push_back(std::move(c));
    }
    // TCNProperty
    {
        auto c = MakeClass<TCNProperty>(base, {Attr("PropName", AT::atString),
                                               Attr("PropType", AT::atString),
                                               Attr("PropValue", AT::atString)});
        PubStr<TCNProperty>(
            *c, "PropName", [](const TCNProperty& p) { return p.PropName(); },
            [](TCNProperty& p, const QString& v) { p.SetPropName(v); });
        PubStr<TCNProperty>(
            *c, "PropType", [](const TCNProperty& p) { return p.PropType(); },
            [](TCNProperty& p, const QString& v) { p.SetPropType(v); });
        PubStr<TCNProperty>(
            *c, "PropValue", [](const TCNProperty& p) { return p.PropValue(); },
            [](TCNProperty& p, const QString& v) { p.SetPropValue(v); });
        classes.push_back(std::move(c));
    }
    // TCNQuarter
    {
        // A quarter keeps running totals of points, its own partials, and the text forms "points
        // (partial)" that RecalcPartialPoints writes.
        auto c = MakeClass<TCNQuarter>(
            base, {Attr("Durata_minuti", AT::atInteger), Attr("Opponents_Fouls", AT::atInteger),
                   Attr("Team_Fouls", AT::atInteger), Attr("Opponents_TeamRebs", AT::atInteger),
                   Attr("Team_TeamRebs", AT::atInteger), Attr("Number", AT::atInteger),
                   Attr("Opponents_Points", AT::atInteger), Attr("TeamPoints", AT::atInteger),
                   Attr("Opponents_Partial_Points", AT::atInteger),
                   Attr("Team_Partial_Points", AT::atInteger), Attr("TextTeamPoints", AT::atString),
                   Attr("TextOpponents_Points", AT::atString), Attr("Extratime", AT::atBoolean),
                   Attr("Timer", AT::atDateTime)});
        auto& m = *c;
        using Q = TCNQuarter;
        PubInt<Q>(
            m, "Durata_minuti", [](const Q& q) { return q.Durata_minuti(); },
            [](Q& q, int v) { q.SetDurata_minuti(v); });
        PubInt<Q>(
            m, "Opponents_Fouls", [](const Q& q) { return q.Opponents_Fouls(); },
            [](Q& q, int v) { q.SetOpponents_Fouls(v); });
        PubInt<Q>(
            m, "Team_Fouls", [](const Q& q) { return q.Team_Fouls(); },
            [](Q& q, int v) { q.SetTeam_Fouls(v); });
        PubInt<Q>(
            m, "Opponents_TeamRebs", [](const Q& q) { return q.Opponents_TeamRebs(); },
            [](Q& q, int v) { q.SetOpponents_TeamRebs(v); });
        PubInt<Q>(
            m, "Team_TeamRebs", [](const Q& q) { return q.Team_TeamRebs(); },
            [](Q& q, int v) { q.SetTeam_TeamRebs(v); });
        PubInt<Q>(
            m, "Number", [](const Q& q) { return q.Number(); },
            [](Q& q, int v) { q.SetNumber(v); });
        PubInt<Q>(
            m, "Opponents_Points", [](const Q& q) { return q.Opponents_Points(); },
            [](Q& q, int v) { q.SetOpponents_Points(v); });
        PubInt<Q>(
            m, "TeamPoints", [](const Q& q) { return q.TeamPoints(); },
            [](Q& q, int v) { q.SetTeamPoints(v); });
        // Read-only: RecalcPartialPoints is the only writer of the partials and their texts.
        PubInt<Q>(m, "Opponents_Partial_Points",
                  [](const Q& q) { return q.Opponents_Partial_Points(); });
        PubInt<Q>(m, "Team_Partial_Points", [](const Q& q) { return q.Team_Partial_Points(); });
        PubStr<Q>(m, "TextOpponents_Points", [](const Q& q) { return q.TextOpponents_Points(); });
        PubStr<Q>(m, "TextTeamPoints", [](const Q& q) { return q.TextTeamPoints(); });
        PubBool<Q>(
            m, "Extratime", [](const Q& q) { return q.Extratime(); },
            [](Q& q, bool v) { q.SetExtratime(v); });
        PubDate<Q>(
            m, "Timer", [](const Q& q) { return q.Timer(); },
            [](Q& q, TDateTime v) { q.SetTimer(v); });
        classes.push_back(std::move(c));
    }
    // TCNScoring
    {
        // The weights are attributes named like the statistic codes, listed in ModelCodeOrder,
        // followed by NomeFile.
        std::vector<TInstantAttributeMetadata> attrs;
        for (TStatCode code : ModelCodeOrder)
            attrs.push_back(Attr(StatCodeName(code), AT::atInteger));
        attrs.push_back(Attr("NomeFile", AT::atString, 255));
        auto c = MakeClass<TCNScoring>(base, std::move(attrs));
        // Each weight property reads and writes Weight(code) for the code it captured.
        const auto pubWeight = [&m = *c](TStatCode code) {
            PubInt<TCNScoring>(
                m, StatCodeName(code), [code](const TCNScoring& s) { return s.Weight(code); },
                [code](TCNScoring& s, int v) { s.SetWeight(code, v); });
        };
        for (TStatCode code : {scKO_PF, scKO_TF, scKO_TO, scKO_T2, scKO_T3, scKO_BA, scKO_T1})
            pubWeight(code);
        PubStr<TCNScoring>(
            *c, "NomeFile", [](const TCNScoring& s) { return s.NomeFile(); },
            [](TCNScoring& s, const QString& v) { s.SetNomeFile(v); });
        for (TStatCode code :
             {scOK_AST, scOK_FA, scOK_ST, scOK_DEF, scOK_OFF, scOK_T2, scOK_T3, scOK_BS, scOK_T1})
            pubWeight(code);
        classes.push_back(std::move(c));
    }
    // TCNShoot
    {
        auto c = MakeClass<TCNShoot>(
            cnObject, {Attr("IdTipo", AT::atString, 32), Attr("CoordX", AT::atInteger),
                       Attr("CoordY", AT::atInteger), Attr("Made", AT::atBoolean),
                       Attr("IdEvent", AT::atString, 32), Attr("PointsNumber", AT::atInteger)});
        auto& m = *c;
        using S = TCNShoot;
        PubBool<S>(
            m, "Made", [](const S& s) { return s.Made(); }, [](S& s, bool v) { s.SetMade(v); });
        PubInt<S>(
            m, "CoordX", [](const S& s) { return s.CoordX(); },
            [](S& s, int v) { s.SetCoordX(v); });
        PubInt<S>(
            m, "CoordY", [](const S& s) { return s.CoordY(); },
            [](S& s, int v) { s.SetCoordY(v); });
        PubStr<S>(
            m, "IdEvent", [](const S& s) { return s.IdEvent(); },
            [](S& s, const QString& v) { s.SetIdEvent(v); });
        PubStr<S>(
            m, "IdTipo", [](const S& s) { return s.IdTipo(); },
            [](S& s, const QString& v) { s.SetIdTipo(v); });
        PubInt<S>(
            m, "PointsNumber", [](const S& s) { return s.PointsNumber(); },
            [](S& s, int v) { s.SetPointsNumber(v); });
        classes.push_back(std::move(c));
    }
    // TCNShootingMap
    classes.push_back(
        MakeClass<TCNShootingMap>(base, {Attr("Tiri", AT::atParts, 0, {}, "TCNShoot")}));
    // TCNShootType
    classes.push_back(MakeClass<TCNShootType>(cnObject, {}));
    // TCNTeam
    {
        std::vector<TInstantAttributeMetadata> attrs = {
            Attr("Players", AT::atParts, 0, {}, "TCNPlayer"),
            Attr("Team_manager", AT::atString, 50),
            Attr("Coach", AT::atString, 50),
            Attr("CAvg_T1", AT::atString, 5),
            Attr("CAvg_T2", AT::atString, 5),
            Attr("CAvg_T3", AT::atString, 5),
            Attr("Jersey_Color", AT::atInteger),
            Attr("Number_Color", AT::atInteger)};
        for (TStatCode code : ModelCodeOrder)
            attrs.push_back(Attr(StatCodeName(code), AT::atInteger));
        for (const TInstantAttributeMetadata& a :
             {Attr("Logo", AT::atString, 50), Attr("LogoFullPath", AT::atString, 200),
              Attr("Points", AT::atInteger), Attr("Total_Rebounds", AT::atInteger),
              Attr("Score", AT::atInteger), Attr("Background", AT::atString, 50),
              Attr("Lable", AT::atString, 3), Attr("TimeStr", AT::atString, 5),
              Attr("Played_Time", AT::atTime), Attr("TimeOuts", AT::atParts, 0, {}, "TCNTimeOut"),
              Attr("Fouls", AT::atParts, 0, {}, "TCNFoul"),
              Attr("TeamRebs", AT::atParts, 0, {}, "TCNTeamReb"), Attr("Tot_Fouls", AT::atInteger),
              Attr("Tot_TeamRebs", AT::atInteger), Attr("IdFileName", AT::atString, 100),
              Attr("Sex", AT::atString, 1), Attr("TOT_T1", AT::atInteger),
              Attr("TOT_T2", AT::atInteger), Attr("TOT_T3", AT::atInteger)})
            attrs.push_back(a);
        // One derived column per score column plus Overtime_Points, matching the
        // ScoreQuarterColumns + 1 entries of FScoreColumns.
        for (int k = 1; k <= ScoreQuarterColumns; ++k)
            attrs.push_back(Derived(QStringLiteral("Quarter%1_Points").arg(k)));
        attrs.push_back(Derived(QStringLiteral("Overtime_Points")));
        auto c = MakeClass<TCNTeam>(base, std::move(attrs));
        auto& m = *c;
        using T = TCNTeam;
        PubStr<T>(
            m, "Team_manager", [](const T& t) { return t.Team_manager(); },
            [](T& t, const QString& v) { t.SetTeam_manager(v); });
        PubStr<T>(
            m, "Coach", [](const T& t) { return t.Coach(); },
            [](T& t, const QString& v) { t.SetCoach(v); });
        for (int k = 1; k <= 3; ++k)
            PubStr<T>(m, QStringLiteral("CAvg_T%1").arg(k),
                      [k](const T& t) { return t.CAvg_T(k); });
        // Team counters are read-only here, because RecalcTotals sums them from the players.
        const auto pubCode = [&m](TStatCode code) {
            PubInt<T>(m, StatCodeName(code), [code](const T& t) { return t.Counter(code); });
        };
        for (TStatCode code : {scKO_PF, scKO_TF, scKO_TO, scKO_BA, scKO_T1, scKO_T2, scKO_T3})
            pubCode(code);
        PubInt<T>(
            m, "Jersey_Color", [](const T& t) { return t.Jersey_Color(); },
            [](T& t, int v) { t.SetJersey_Color(v); });
        PubInt<T>(
            m, "Number_Color", [](const T& t) { return t.Number_Color(); },
            [](T& t, int v) { t.SetNumber_Color(v); });
        PubStr<T>(
            m, "Logo", [](const T& t) { return t.Logo(); },
            [](T& t, const QString& v) { t.SetLogo(v); });
        PubStr<T>(
            m, "LogoFullPath", [](const T& t) { return t.LogoFullPath(); },
            [](T& t, const QString& v) { t.SetLogoFullPath(v); });
        for (TStatCode code :
             {scOK_AST, scOK_FA, scOK_ST, scOK_DEF, scOK_OFF, scOK_BS, scOK_T1, scOK_T2, scOK_T3})
            pubCode(code);
        PubInt<T>(m, "Total_Rebounds", [](const T& t) { return t.Total_Rebounds(); });
        PubInt<T>(
            m, "Points", [](const T& t) { return t.Points(); },
            [](T& t, int v) { t.SetPoints(v); });
        PubInt<T>(m, "Score", [](const T& t) { return t.Score(); });
        PubStr<T>(
            m, "Background", [](const T& t) { return t.Background(); },
            [](T& t, const QString& v) { t.SetBackground(v); });
        PubStr<T>(
            m, "Lable", [](const T& t) { return t.Lable(); },
            [](T& t, const QString& v) { t.SetLable(v); });
        PubInt<T>(
            m, "Tot_Fouls", [](const T& t) { return t.Tot_Fouls(); },
            [](T& t, int v) { t.SetTot_Fouls(v); });
        for (int k = 1; k <= 3; ++k)
            PubInt<T>(
                m, QStringLiteral("TOT_T%1").arg(k), [k](const T& t) { return t.TOT_T(k); },
                [k](T& t, int v) { t.SetTOT_T(k, v); });
        PubInt<T>(
            m, "Tot_TeamRebs", [](const T& t) { return t.Tot_TeamRebs(); },
            [](T& t, int v) { t.SetTot_TeamRebs(v); });
        PubStr<T>(m, "IdFileName", [](const T& t) { return t.IdFileName(); });
        PubStr<T>(
            m, "Sex", [](const T& t) { return t.Sex(); },
            [](T& t, const QString& v) { t.SetSex(v); });
        PubStr<T>(m, "TimeStr", [](const T& t) { return t.TimeStr(); });
        PubDate<T>(m, "Played_Time", [](const T& t) { return t.Played_Time(); });
        classes.push_back(std::move(c));
    }
    // TCNTeamReb, TCNTimeOut
    {
        auto c = MakeClass<TCNTeamReb>(base, timedAttrs);
        publishTimed(*c);
        classes.push_back(std::move(c));
    }
    {
        auto c = MakeClass<TCNTimeOut>(base, timedAttrs);
        publishTimed(*c);
        classes.push_back(std::move(c));
    }
    // Reached only when every class was built without throwing.
    for (auto& c : classes)
        RegisterInstantClass(std::move(c));
}

// Unchecked cast: the list must hold a T at that index.
template <class T> T* ItemAs(TInstantParts* list, int index) {
    return static_cast<T*>(list->Items(index));
}

// A linear search with an exact, case-sensitive comparison. The first item of an Id wins, and null
// is returned when none matches.
template <class T> T* FindById(TInstantParts* list, const QString& id) {
    for (int i = 0; i < list->Count(); ++i) {
        TInstantObject* item = list->Items(i);
        if (item->Id() == id)
            return static_cast<T*>(item);
    }
    return nullptr;
}

} // namespace

void RegisterMScoringClasses() {
    // The lambda initialises a function-local static, so RegisterAll runs once even when several
    // threads call. If it throws, the static stays uninitialised and the next call tries again.
    static const bool done = [] {
        RegisterAll();
        return true;
    }();
    (void)done;
}

// ---------------------------------------------------------------------------
// TCNObject and the small classes

QString TCNObject::GetDescription() const {
    // The derived description is worked out first, through a const_cast since the getter is const;
    // each subclass defines what RicalcolaDescription builds.
    const_cast<TCNObject*>(this)->RicalcolaDescription();
    return TQVInstantObject::GetDescription();
}

void TCNObject::SetDerivedDescription(const QString& value) {
    // Changes are disabled while the derived text is written. The scope guard enables them again
    // even when SetDescription throws.
    DisableChanges();
    const TScopeExit enable([this] { EnableChanges(); });
    SetDescription(value);
}

TInstantObject* TCNObject::Clone(TInstantConnector* connector) const {
    // The copy takes this object's Id, so Id lookups such as FindById find it as they found the
    // original.
    TInstantObject* copy = TQVInstantObject::Clone(connector);
    copy->SetId(Id());
    return copy;
}

void TCNEventType::AfterCreateAttributes() {
    // The attribute pointer is cached by name once the framework has created the attributes; the
    // name must match the one RegisterAll declared.
    FCategory = Attribute<TInstantInteger>(QStringLiteral("Category"));
    TCNObject::AfterCreateAttributes();
}

int TCNEventType::Category() const {
    return FCategory->Value();
}

void TCNEventType::SetCategory(int value) {
    FCategory->SetValue(value);
}

QString TCNProperty::PropName() const {
    return AttributeByName(QStringLiteral("PropName"))->AsString();
}
void TCNProperty::SetPropName(const QString& value) {
    AttributeByName(QStringLiteral("PropName"))->SetAsString(value);
}
QString TCNProperty::PropType() const {
    return AttributeByName(QStringLiteral("PropType"))->AsString();
}
void TCNProperty::SetPropType(const QString& value) {
    AttributeByName(QStringLiteral("PropType"))->SetAsString(value);
}
QString TCNProperty::PropValue() const {
    return AttributeByName(QStringLiteral("PropValue"))->AsString();
}
void TCNProperty::SetPropValue(const QString& value) {
    AttributeByName(QStringLiteral("PropValue"))->SetAsString(value);
}

void TCNIdSequence::AfterCreateAttributes() {
    FNextId = Attribute<TInstantInteger>(QStringLiteral("NextId"));
    TQVInstantObject::AfterCreateAttributes();
}

// Returns the current value and stores the next one: 41 gives 41 and leaves 42. At INT_MAX the
// next value becomes 1 instead of overflowing.
int TCNIdSequence::NextValue() {
    const int value = NextId();
    SetNextId(value == INT_MAX ? 1 : value + 1);
    return value;
}

// Ids from the sequence are plain decimal numbers, the form TCNEventsById indexes by value.
QString TCNIdSequence::NextIdText() {
    return QString::number(NextValue());
}

void TCNTimedItem::AfterCreateAttributes() {
    FQuarter_Num = Attribute<TInstantInteger>(QStringLiteral("Quarter_Num"));
    FTimer = Attribute<TInstantDateTime>(QStringLiteral("Timer"));
    TQVInstantObject::AfterCreateAttributes();
}

TInstantObject* TCNTimedItem::Clone(TInstantConnector* connector) const {
    TInstantObject* copy = TQVInstantObject::Clone(connector);
    copy->SetId(Id());
    return copy;
}

QString TCNTimedItem::TimerStr() const {
    return TimeMinSec(Timer());
}

// ---------------------------------------------------------------------------
// TCNEvent

void TCNEvent::AfterCreateAttributes() {
    FIdTipo = Attribute<TInstantString>(QStringLiteral("IdTipo"));
    FEventTime = Attribute<TInstantInteger>(QStringLiteral("EventTime"));
    FEventDateTime = Attribute<TInstantDateTime>(QStringLiteral("EventDateTime"));
    FIdPlayer = Attribute<TInstantString>(QStringLiteral("IdPlayer"));
    FEventProperty = Attribute<TInstantParts>(QStringLiteral("EventProperty"));
    FIdGameTime = Attribute<TInstantString>(QStringLiteral("IdGameTime"));
    FIdTeamPlayer = Attribute<TInstantString>(QStringLiteral("IdTeamPlayer"));
    TCNObject::AfterCreateAttributes();
}

// The text is the type's description, " - ", then the quarter and time from TempoAsString. Tipo
// throws when the event has no game or its type is missing.
void TCNEvent::RicalcolaDescription() {
    SetDerivedDescription(Tipo()->GetDescription() + QStringLiteral(" - ") + TempoAsString());
}

TCNProperty* TCNEvent::GetEventProperty(int index) const {
    return ItemAs<TCNProperty>(FEventProperty, index);
}

void TCNEvent::SetEventProperty(int index, TCNProperty* value) {
    FEventProperty->SetItems(index, value);
}

// Returns the index at which the list placed the property.
int TCNEvent::AddProperty(TCNProperty* property) {
    return FEventProperty->Add(property);
}

namespace {
// Values are stored as text with a type tag ("str", "int" or "bool"). The event's property list
// holds the new object once Add has returned, and the local reference lets it go only then.
int AddTypedProperty(TCNEvent* event, const QString& name, const QString& type,
                     const QString& value) {
    TInstantRef<TCNProperty> property = CreateCNObject<TCNProperty>();
    property->SetPropName(name);
    property->SetPropType(type);
    property->SetPropValue(value);
    const int index = event->AddProperty(property.get());
    property.release();
    return index;
}
} // namespace

int TCNEvent::AddStrProperty(TCNEvent* event, const QString& name, const QString& value) {
    return AddTypedProperty(event, name, QStringLiteral("str"), value);
}

int TCNEvent::AddIntProperty(TCNEvent* event, const QString& name, int value) {
    return AddTypedProperty(event, name, QStringLiteral("int"), QString::number(value));
}

// true is written as "-1" and false as "0".
int TCNEvent::AddBoolProperty(TCNEvent* event, const QString& name, bool value) {
    return AddTypedProperty(event, name, QStringLiteral("bool"),
                            value ? QStringLiteral("-1") : QStringLiteral("0"));
}

// The first property whose name matches exactly; empty when there is none, so an empty value and a
// missing property read alike.
QString TCNEvent::PropertyValue(const QString& name) const {
    for (int i = 0; i < EventPropertyCount(); ++i)
        if (GetEventProperty(i)->PropName() == name)
            return GetEventProperty(i)->PropValue();
    return QString();
}

// Null when the event is not held by a game, as before AddEvent.
TCNGame* TCNEvent::Partita() const {
    return dynamic_cast<TCNGame*>(Owner());
}

// Null without a game, or when the game has no quarter with the event's IdGameTime.
TCNQuarter* TCNEvent::TempoDiGioco() const {
    const TCNGame* game = Partita();
    return game ? game->FindQuarter(IdGameTime()) : nullptr;
}

// Throws rather than returning null: without a game here, and through GetEventTypeById when the
// game lists no type of that Id.
TCNEventType* TCNEvent::Tipo() const {
    const TCNGame* game = Partita();
    if (!game)
        throw Exception(
            Format(QStringLiteral("Internal Error: Event type %s not found."), {IdTipo()}));
    return game->GetEventTypeById(IdTipo());
}

// Compares IdTeamPlayer with the Ids of both teams, own team first. Returns null without a game or
// without a match.
TCNTeam* TCNEvent::TeamPlayer() const {
    const TCNGame* game = Partita();
    if (!game)
        return nullptr;
    if (game->Team()->Id() == IdTeamPlayer())
        return game->Team();
    if (game->Opponents()->Id() == IdTeamPlayer())
        return game->Opponents();
    return nullptr;
}

// An empty IdPlayer means the event has no player; otherwise the player is searched only in the
// team TeamPlayer found.
TCNPlayer* TCNEvent::Player() const {
    if (IdPlayer().isEmpty())
        return nullptr;
    const TCNTeam* team = TeamPlayer();
    return team ? team->FindPlayer(IdPlayer()) : nullptr;
}

// The clock left at the event: the quarter's length as a day fraction, minus EventTime taken as
// seconds. A 10-minute quarter and EventTime 90 give 8:30; without a quarter the result is 0.
TDateTime TCNEvent::Timer() const {
    const TCNQuarter* quarter = TempoDiGioco();
    if (!quarter)
        return 0;
    return quarter->DurationAsTime() - EventTime() / 86400.0;
}

namespace {
// Appends the view's UTF-16 units to the buffer without building a QString.
void Put(TCNEvent::TTextBuffer& out, QStringView text) {
    out.append(text.utf16(), text.size());
}
} // namespace

// Any attribute change makes the event's text stale, so the next TCNGame::RecalcDerivedValues
// rebuilds it even when types and quarters are unchanged.
void TCNEvent::AttributeChanged(TInstantAttribute* attribute) {
    FTextCurrent = false;
    TCNObject::AttributeChanged(attribute);
}

QString TCNEvent::TempoAsString() const {
    TTextBuffer text;
    AppendTempo(text, TempoDiGioco());
    return QStringView(text.constData(), text.size()).toString();
}

// Writes "<quarter description> mm:ss", or the time alone without a quarter; TempoAsString and the
// game's bulk rebuild share it.
void TCNEvent::AppendTempo(TTextBuffer& out, const TCNQuarter* quarter) const {
    if (quarter) {
        Put(out, quarter->GetDescription());
        out.append(u' ');
    }
    const int seconds = EventTime();
    // A negative time is formatted with FormatDateTime as a day fraction and so follows the user's
    // time format.
    if (seconds < 0) {
        Put(out, FormatDateTime(QStringLiteral("nn:ss"), seconds / 86400.0));
        return;
    }
    // Every save rewrites each event's text: two digits by hand, not through arg().
    const int minutes = (seconds / 60) % 60;
    const int secs = seconds % 60;
    // Example: 754 seconds give minutes 12 and secs 34, so "12:34". Whole hours are dropped by %
    // 60, so 3725 seconds give "02:05".
    const char16_t digits[5] = {char16_t(u'0' + minutes / 10), char16_t(u'0' + minutes % 10), u':',
                                char16_t(u'0' + secs / 10), char16_t(u'0' + secs % 10)};
    out.append(digits, 5);
}

QString TCNEvent::TimerAsString() const {
    return TimeMinSec(Timer());
}

QString TCNEvent::TipoEventoAsString() const {
    return Tipo()->GetDescription();
}

QString TCNEvent::TeamAsString() const {
    const TCNTeam* team = TeamPlayer();
    return team ? team->GetDescription() : QString();
}

QString TCNEvent::PlayerAsString() const {
    const TCNPlayer* player = Player();
    return player ? player->GetDescription() : QString();
}

// ---------------------------------------------------------------------------
// TCNShoot and TCNShootingMap

void TCNShoot::AfterCreateAttributes() {
    FIdTipo = Attribute<TInstantString>(QStringLiteral("IdTipo"));
    FCoordX = Attribute<TInstantInteger>(QStringLiteral("CoordX"));
    FCoordY = Attribute<TInstantInteger>(QStringLiteral("CoordY"));
    FMade = Attribute<TInstantBoolean>(QStringLiteral("Made"));
    FIdEvent = Attribute<TInstantString>(QStringLiteral("IdEvent"));
    FPointsNumber = Attribute<TInstantInteger>(QStringLiteral("PointsNumber"));
    TCNObject::AfterCreateAttributes();
}

// A shot's text is its event's description, or empty when the shot has no event.
void TCNShoot::RicalcolaDescription() {
    const TCNEvent* event = Evento();
    SetDerivedDescription(event ? event->GetDescription() : QString());
}

void TCNShoot::SetCoords(const QPoint& value) {
    SetCoordX(value.x());
    SetCoordY(value.y());
}

TCNShootingMap* TCNShoot::ShootingMap() const {
    return dynamic_cast<TCNShootingMap*>(Owner());
}

namespace {
// Walks from the shot to its shooting map, then to the player and on to the team's game; it gives
// null at the first missing owner.
TCNGame* GameOfShot(const TCNShoot& shot) {
    const TCNShootingMap* map = shot.ShootingMap();
    const TCNPlayer* player = map ? map->Player() : nullptr;
    return player ? player->GetGame() : nullptr;
}
} // namespace

// An empty IdEvent means no event; otherwise the game's events are searched linearly.
TCNEvent* TCNShoot::Evento() const {
    if (IdEvent().isEmpty())
        return nullptr;
    const TCNGame* game = GameOfShot(*this);
    return game ? game->FindEvent(IdEvent()) : nullptr;
}

TCNShootType* TCNShoot::Tipo() const {
    if (IdTipo().isEmpty())
        return nullptr;
    const TCNGame* game = GameOfShot(*this);
    return game ? game->FindShootType(IdTipo()) : nullptr;
}

// Stored coordinates lie in a 10000 by 10000 square, so (5000, 5000) mapped into QRect(0, 0, 400,
// 300) gives (200, 150).
QPoint TCNShoot::NormalizedToRect(const QPoint& point, const QRect& rect) {
    return MapPointBetweenRects(point, QRect(0, 0, 10000, 10000), rect);
}

// The inverse mapping: (200, 150) in that rectangle gives (5000, 5000).
QPoint TCNShoot::RectToNormalized(const QPoint& point, const QRect& rect) {
    return MapPointBetweenRects(point, rect, QRect(0, 0, 10000, 10000));
}

void TCNShootingMap::AfterCreateAttributes() {
    FTiri = Attribute<TInstantParts>(QStringLiteral("Tiri"));
    TQVInstantObject::AfterCreateAttributes();
}

TCNShoot* TCNShootingMap::GetTiri(int index) const {
    return ItemAs<TCNShoot>(FTiri, index);
}

void TCNShootingMap::SetTiri(int index, TCNShoot* value) {
    FTiri->SetItems(index, value);
}

int TCNShootingMap::AddShot(TCNShoot* shot) {
    return FTiri->Add(shot);
}

void TCNShootingMap::ClearShots() {
    FTiri->Clear();
}

void TCNShootingMap::DeleteShot(int index) {
    FTiri->Delete(index);
}

// Searches from the last shot backwards, so the most recent shot whose event has that type is
// deleted. Shots without a found event are skipped, and false means none matched.
bool TCNShootingMap::RemoveLastShotOfType(const QString& eventTypeId) {
    for (int i = TiriCount() - 1; i >= 0; --i) {
        const TCNEvent* event = GetTiri(i)->Evento();
        if (event && event->IdTipo() == eventTypeId) {
            DeleteShot(i);
            return true;
        }
    }
    return false;
}

TCNPlayer* TCNShootingMap::Player() const {
    return dynamic_cast<TCNPlayer*>(Owner());
}

// ---------------------------------------------------------------------------
// TCNQuarter

void TCNQuarter::AfterCreateAttributes() {
    FDurata_minuti = Attribute<TInstantInteger>(QStringLiteral("Durata_minuti"));
    FOpponents_Fouls = Attribute<TInstantInteger>(QStringLiteral("Opponents_Fouls"));
    FTeam_Fouls = Attribute<TInstantInteger>(QStringLiteral("Team_Fouls"));
    FOpponents_TeamRebs = Attribute<TInstantInteger>(QStringLiteral("Opponents_TeamRebs"));
    FTeam_TeamRebs = Attribute<TInstantInteger>(QStringLiteral("Team_TeamRebs"));
    FNumber = Attribute<TInstantInteger>(QStringLiteral("Number"));
    FOpponents_Points = Attribute<TInstantInteger>(QStringLiteral("Opponents_Points"));
    FTeamPoints = Attribute<TInstantInteger>(QStringLiteral("TeamPoints"));
    FOpponents_Partial_Points =
        Attribute<TInstantInteger>(QStringLiteral("Opponents_Partial_Points"));
    FTeam_Partial_Points = Attribute<TInstantInteger>(QStringLiteral("Team_Partial_Points"));
    FTextTeamPoints = Attribute<TInstantString>(QStringLiteral("TextTeamPoints"));
    FTextOpponents_Points = Attribute<TInstantString>(QStringLiteral("TextOpponents_Points"));
    FExtratime = Attribute<TInstantBoolean>(QStringLiteral("Extratime"));
    FTimer = Attribute<TInstantDateTime>(QStringLiteral("Timer"));
    TQVInstantObject::AfterCreateAttributes();
}

TInstantObject* TCNQuarter::Clone(TInstantConnector* connector) const {
    TInstantObject* copy = TQVInstantObject::Clone(connector);
    copy->SetId(Id());
    return copy;
}

// A negative count is ignored. A stored count refreshes the scoreboard when the quarter belongs to
// a game.
void TCNQuarter::SetOpponents_Fouls(int value) {
    if (value < 0)
        return;
    FOpponents_Fouls->SetValue(value);
    if (TCNGame* game = Partita())
        game->RefreshScoreboard();
}

// A foul taken back in a later quarter than it was committed in would take
// this quarter below nothing: it stays at 0, as the opponents' count does.
void TCNQuarter::SetTeam_Fouls(int value) {
    FTeam_Fouls->SetValue(qMax(0, value));
    if (TCNGame* game = Partita())
        game->RefreshScoreboard();
}

// Team rebounds follow the foul rule: a negative opponents' count is ignored, while the own team's
// count is clamped to 0.
void TCNQuarter::SetOpponents_TeamRebs(int value) {
    if (value < 0)
        return;
    FOpponents_TeamRebs->SetValue(value);
    if (TCNGame* game = Partita())
        game->RefreshScoreboard();
}

void TCNQuarter::SetTeam_TeamRebs(int value) {
    FTeam_TeamRebs->SetValue(qMax(0, value));
    if (TCNGame* game = Partita())
        game->RefreshScoreboard();
}

// Sets the Id and description from the number: regular quarter 3 becomes "3T". An extra time is
// numbered after the regular quarters, so number 5 with four regular quarters becomes "1S".
// Extratime must already be set, as AppendQuarter does.
void TCNQuarter::SetNumber(int value) {
    FNumber->SetValue(value);
    if (Extratime()) {
        const TCNGame* game = Partita();
        int k = value - (game ? game->Regular_quarter_count() : 0);
        // Events and the scoreboard find a quarter by its Id: a count of
        // regular quarters changed during the game must not give an extra
        // time the Id of an earlier one.
        const auto taken = [this, game](int n) {
            for (int i = 0; game && i < game->QuartersCount(); ++i)
                if (game->GetQuarters(i) != this &&
                    game->GetQuarters(i)->Id() == QString::number(n) + QLatin1Char('S'))
                    return true;
            return false;
        };
        // Example: number 5 with 4 regular quarters gives k = 1. If another quarter already holds
        // "1S", k moves to 2 and this one becomes "2S".
        while (taken(k))
            ++k;
        SetId(QString::number(k) + QLatin1Char('S'));
        SetDescription(QString::number(k) + QStringLiteral("° ") + TSUPPL());
    } else {
        SetId(QString::number(value) + QLatin1Char('T'));
        SetDescription(QString::number(value) + QStringLiteral("° ") + TEMPO());
    }
}

// A quarter's points are the game's running total; storing them recomputes this quarter's partial
// and texts.
void TCNQuarter::SetOpponents_Points(int value) {
    FOpponents_Points->SetValue(value);
    RecalcPartialPoints();
}

void TCNQuarter::SetTeamPoints(int value) {
    FTeamPoints->SetValue(value);
    RecalcPartialPoints();
}

// Durata_minuti minutes encoded as a time of day, so only 0..59 can be encoded; CheckQuarterLength
// guards the lengths that reach here.
TDateTime TCNQuarter::DurationAsTime() const {
    return EncodeTime(0, Durata_minuti(), 0, 0);
}

// Clamped to the quarter's length, so the clock never shows more than the quarter lasts; values
// below the length are stored as given.
void TCNQuarter::SetTimer(TDateTime value) {
    const TDateTime length = DurationAsTime();
    FTimer->SetValue(value > length ? length : value);
}

TCNGame* TCNQuarter::Partita() const {
    return dynamic_cast<TCNGame*>(Owner());
}

// Seconds left on the clock, truncated, because the decoded milliseconds are dropped.
int TCNQuarter::TempoMancanteInSecondi() const {
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Timer(), h, m, s, ms);
    return h * 3600 + m * 60 + s;
}

// A quarter counts as not started while its clock still equals its full length.
bool TCNQuarter::IsNotStarted() const {
    return Timer() == DurationAsTime();
}

// A partial is this quarter's running total minus the previous quarter's; the first quarter's
// partial is its whole total.
void TCNQuarter::RecalcPartialPoints() {
    const TCNGame* game = Partita();
    const TCNQuarter* before = nullptr;
    if (game) {
        const int index = game->IndexOfQuarter(this);
        if (index > 0)
            before = game->GetQuarters(index - 1);
    }
    FOpponents_Partial_Points->SetValue(Opponents_Points() -
                                        (before ? before->Opponents_Points() : 0));
    FTeam_Partial_Points->SetValue(TeamPoints() - (before ? before->TeamPoints() : 0));
    // "points (partial)", built directly: this runs for every point scored.
    const auto text = [](int points, int partial) {
        return QString::number(points) + QStringLiteral(" (") + QString::number(partial) +
               QLatin1Char(')');
    };
    // Example: TeamPoints 40, after 22 in the quarter before, give partial 18 and the text "40
    // (18)".
    FTextOpponents_Points->SetValue(text(Opponents_Points(), Opponents_Partial_Points()));
    FTextTeamPoints->SetValue(text(TeamPoints(), Team_Partial_Points()));
}

// Tags the event with this quarter's Id before the game adds it, so the event belongs to whichever
// quarter recorded it. Throws when the quarter has no game.
int TCNQuarter::AddEvent(TCNEvent* event) {
    TCNGame* game = Partita();
    if (!game)
        throw Exception(QStringLiteral("Internal Error: timing not set"));
    event->SetIdGameTime(Id());
    return game->AddEvent(event);
}

// ---------------------------------------------------------------------------
// TCNScoring

void TCNScoring::AfterCreateAttributes() {
    // The weights are found by code name in TStatCode order, so FWeights is indexed by the code
    // itself.
    for (int i = 0; i < StatCodeCount; ++i)
        FWeights[std::size_t(i)] = Attribute<TInstantInteger>(StatCodeName(TStatCode(i)));
    FNomeFile = Attribute<TInstantString>(QStringLiteral("NomeFile"));
    TQVInstantObject::AfterCreateAttributes();
}

// Default weights: every OK_ code scores 1 and every KO_ code -1, except OK_T2 with 2 and OK_T3
// with 3, so made shots score their points.
void TCNScoring::AfterCreate() {
    TQVInstantObject::AfterCreate();
    for (int i = 0; i < StatCodeCount; ++i) {
        const TStatCode code = TStatCode(i);
        int weight = IsPositiveStatCode(StatCodeName(code)) ? 1 : -1;
        if (code == scOK_T2)
            weight = 2;
        else if (code == scOK_T3)
            weight = 3;
        SetWeight(code, weight);
    }
}

// BeforeStore runs before the base class writes the file.
void TCNScoring::SaveToFile(const QString& fileName) {
    BeforeStore();
    TQVInstantObject::SaveToFile(fileName);
}

// ---------------------------------------------------------------------------
// TCNPlayer

TCNPlayer::~TCNPlayer() {
    // Both views are let go through TCNViewRef::Free: unhooked at once and deleted later by the
    // event loop.
    FFrameInCampo.Free();
    FFrameInBench.Free();
}

void TCNPlayer::AfterCreateAttributes() {
    FShootingMap = Attribute<TInstantPart>(QStringLiteral("ShootingMap"));
    FHeight = Attribute<TInstantInteger>(QStringLiteral("Height"));
    FPlayerSurname = Attribute<TInstantString>(QStringLiteral("PlayerSurname"));
    FPicture = Attribute<TInstantString>(QStringLiteral("Picture"));
    FPictureNoImage = Attribute<TInstantString>(QStringLiteral("PictureNoImage"));
    FPlayerName = Attribute<TInstantString>(QStringLiteral("PlayerName"));
    FNumber = Attribute<TInstantInteger>(QStringLiteral("Number"));
    // The counters are found by code name and stored in TStatCode order, so FCounters[code] is
    // that code's counter.
    for (int i = 0; i < StatCodeCount; ++i)
        FCounters[std::size_t(i)] = Attribute<TInstantInteger>(StatCodeName(TStatCode(i)));
    static const char* const perNames[] = {"PER_T1", "PER_T2", "PER_T3"};
    static const char* const totNames[] = {"TOT_T1", "TOT_T2", "TOT_T3"};
    for (std::size_t k = 0; k < 3; ++k) {
        FPER[k] = Attribute<TInstantString>(QLatin1String(perNames[k]));
        FTOT[k] = Attribute<TInstantInteger>(QLatin1String(totNames[k]));
    }
    FTotal_Points = Attribute<TInstantInteger>(QStringLiteral("Total_Points"));
    FTotal_Rebounds = Attribute<TInstantInteger>(QStringLiteral("Total_Rebounds"));
    FPosition = Attribute<TInstantString>(QStringLiteral("Position"));
    FScore = Attribute<TInstantInteger>(QStringLiteral("Score"));
    FPlayerNickname = Attribute<TInstantString>(QStringLiteral("PlayerNickname"));
    FStatus = Attribute<TInstantInteger>(QStringLiteral("Status"));
    FTimeStr = Attribute<TInstantString>(QStringLiteral("TimeStr"));
    FPlayed_Time = Attribute<TInstantTime>(QStringLiteral("Played_Time"));
    FSF = Attribute<TInstantBoolean>(QStringLiteral("SF"));
    FWeight = Attribute<TInstantFloat>(QStringLiteral("Weight"));
    FBirthDate = Attribute<TInstantDateTime>(QStringLiteral("BirthDate"));
    FSex = Attribute<TInstantString>(QStringLiteral("Sex"));
    TQVInstantObject::AfterCreateAttributes();
}

// A new player starts on the bench, with attempt totals 0 instead of the metadata's -1, and
// PictureNoImage filled from Sex.
void TCNPlayer::AfterCreate() {
    TQVInstantObject::AfterCreate();
    FStatus->SetValue(sgInBench);
    for (TInstantInteger* total : FTOT)
        total->SetValue(0);
    PictureNoImage();
}

TInstantObject* TCNPlayer::Clone(TInstantConnector* connector) const {
    TInstantObject* copy = TQVInstantObject::Clone(connector);
    copy->SetId(Id());
    return copy;
}

// Appends one message for each missing field, each tied to this player; nothing is thrown.
void TCNPlayer::CheckValues(TStringList& errorList) {
    if (Id().isEmpty())
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {STR_CODICE()}), this);
    if (Number() < 0)
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {STR_NUM_MAGLIA()}), this);
    if (PlayerSurname().isEmpty())
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {STR_COGNOME_GIOC()}), this);
    if (PlayerName().isEmpty())
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {STR_NOME_GIOC()}), this);
}

// Unchecked cast of the ShootingMap part.
TCNShootingMap* TCNPlayer::ShootingMap() const {
    return static_cast<TCNShootingMap*>(FShootingMap->Value());
}

// The description is "<name> <surname>", with " (<nickname>)" added when there is a nickname: "A B
// (C)".
void TCNPlayer::RebuildDescription() {
    QString description = PlayerName() + QLatin1Char(' ') + PlayerSurname();
    if (!PlayerNickname().isEmpty())
        description += QStringLiteral(" (") + PlayerNickname() + QLatin1Char(')');
    SetDescription(description);
}

void TCNPlayer::SetPlayerSurname(const QString& value) {
    FPlayerSurname->SetValue(value);
    RebuildDescription();
}

void TCNPlayer::SetPlayerName(const QString& value) {
    // Only the first name is trimmed before it is stored.
    FPlayerName->SetValue(Trim(value));
    RebuildDescription();
}

void TCNPlayer::SetPlayerNickname(const QString& value) {
    FPlayerNickname->SetValue(value);
    RebuildDescription();
}

void TCNPlayer::SetNumber(int value) {
    FNumber->SetValue(value);
    RebuildDescription();
}

void TCNPlayer::SetPicture(const QString& value) {
    FPicture->SetValue(value);
    PictureNoImage();
}

// Writes the picture to show into its attribute even from this const getter. That is the player's
// own picture, or "<Sex>-NoImage.svg" when there is none ("X-NoImage.svg" with Sex empty).
QString TCNPlayer::PictureNoImage() const {
    const QString value = Picture().isEmpty() ? GetNoImageFileName() : Picture();
    FPictureNoImage->SetValue(value);
    return FPictureNoImage->Value();
}

// An unchanged status does nothing. A change stops the game clock, since SetTimer_active(false)
// records a timer event only when the clock was running. It then shows the player in the court
// frame or the bench row.
void TCNPlayer::SetStatus(int value) {
    if (value == Status())
        return;
    FStatus->SetValue(value);
    if (TCNGame* game = GetGame())
        game->SetTimer_active(false);
    UpdateFramesVisibility();
}

void TCNPlayer::SetPlayed_Time(TDateTime value) {
    // A negative played time is stored as 0.
    FPlayed_Time->SetValue(value < 0 ? 0 : value);
}

// The stored text is rewritten from Played_Time on each read.
QString TCNPlayer::TimeStr() const {
    FTimeStr->SetValue(TimeMinSec(Played_Time()));
    return FTimeStr->Value();
}

// Upper-cased first. Only "", "M" and "F" are kept; any other value leaves the stored one
// unchanged.
void TCNPlayer::SetSex(const QString& value) {
    const QString upper = value.toUpper();
    if (upper.isEmpty() || upper == QLatin1String("M") || upper == QLatin1String("F"))
        FSex->SetValue(upper);
}

// Negative values are ignored. Personal and technical fouls and fouls drawn go through their own
// setters, and shot counters also recompute the team's points. Every path ends by recomputing the
// player's score.
void TCNPlayer::SetCounter(TStatCode code, int value) {
    if (value < 0)
        return;
    switch (code) {
    case scKO_PF:
    case scKO_TF:
        SetFoulCounter(code, value);
        return;
    case scOK_FA:
        SetFoulsDrawn(value);
        return;
    case scOK_T1:
    case scKO_T1:
    case scOK_T2:
    case scKO_T2:
    case scOK_T3:
    case scKO_T3:
        CounterAttribute(code)->SetValue(value);
        RecalcTeamPoints();
        RecalcScore();
        return;
    default:
        CounterAttribute(code)->SetValue(value);
        RecalcScore();
    }
}

// Stops the clock first when the game stops it on fouls. The current quarter's count then moves by
// the change: raising PF from 2 to 3 adds 1, and lowering it takes 1 away. The expulsion limit is
// checked once the counter is stored.
void TCNPlayer::SetFoulCounter(TStatCode code, int value) {
    TCNGame* game = GetGame();
    if (game)
        game->StopClockOnFoul();
    const int old = Counter(code);
    if (TCNQuarter* quarter = game ? game->GetCurrentQuarter() : nullptr) {
        if (Team()->IsOwnTeam())
            quarter->SetTeam_Fouls(quarter->Team_Fouls() + value - old);
        else
            quarter->SetOpponents_Fouls(quarter->Opponents_Fouls() + value - old);
    }
    CounterAttribute(code)->SetValue(value);
    RecalcScore();
    CheckStatusByFouls();
}

// Without DoubleTeam, a foul drawn also counts as an opponents' foul in the current quarter, moved
// by the change from the old count.
void TCNPlayer::SetFoulsDrawn(int value) {
    TCNGame* game = GetGame();
    if (game)
        game->StopClockOnFoul();
    const int old = Counter(scOK_FA);
    CounterAttribute(scOK_FA)->SetValue(value);
    if (game && !game->DoubleTeam()) {
        if (TCNQuarter* quarter = game->GetCurrentQuarter())
            quarter->SetOpponents_Fouls(quarter->Opponents_Fouls() + value - old);
    }
    RecalcScore();
}

// Written to its attribute on each read. For example, 4 free throws, 5 twos and 2 threes give 4 +
// 10 + 6 = 20.
int TCNPlayer::Total_Points() const {
    FTotal_Points->SetValue(Counter(scOK_T1) + 2 * Counter(scOK_T2) + 3 * Counter(scOK_T3));
    return FTotal_Points->Value();
}

// Defensive plus offensive rebounds, stored on each read.
int TCNPlayer::Total_Rebounds() const {
    FTotal_Rebounds->SetValue(Counter(scOK_DEF) + Counter(scOK_OFF));
    return FTotal_Rebounds->Value();
}

namespace {
// Made and missed codes by kind: index 0 holds free throws, 1 twos and 2 threes, so kind k uses
// index k - 1.
constexpr std::array<TStatCode, 3> MadeCodes = {scOK_T1, scOK_T2, scOK_T3};
constexpr std::array<TStatCode, 3> MissedCodes = {scKO_T1, scKO_T2, scKO_T3};
} // namespace

// kind must lie in 1..3. Attempts are made plus missed and are stored on read: 3 made and 2 missed
// twos give TOT_T(2) = 5.
int TCNPlayer::TOT_T(int kind) const {
    const std::size_t k = std::size_t(kind - 1);
    FTOT[k]->SetValue(Counter(MadeCodes[k]) + Counter(MissedCodes[k]));
    return FTOT[k]->Value();
}

// -1 without attempts, as CalcPercentage gives.
double TCNPlayer::PERC_T(int kind) const {
    const std::size_t k = std::size_t(kind - 1);
    return CalcPercentage(Counter(MadeCodes[k]), Counter(MissedCodes[k]));
}

// The text is stored in PER_T<kind>; an empty text means no attempts.
QString TCNPlayer::PER_T(int kind) const {
    TInstantString* attribute = FPER[std::size_t(kind - 1)];
    attribute->SetValue(PercentageToText(PERC_T(kind)));
    return attribute->Value();
}

TCNTeam* TCNPlayer::Team() const {
    return dynamic_cast<TCNTeam*>(Owner());
}

TCNGame* TCNPlayer::GetGame() const {
    const TCNTeam* team = Team();
    return team ? team->Game() : nullptr;
}

// Only players on the bench or on court are available; players out for fouls, sent off or injured
// are not.
bool TCNPlayer::IsAvailable() const {
    return Status() == sgInBench || Status() == sgInCampo;
}

// Events are recorded only for an available player in a game that is in progress or at an
// interval.
bool TCNPlayer::CanRecordEvents() const {
    const TCNGame* game = GetGame();
    return game && (game->Status() == spInCorso || game->Status() == spIntervallo) && IsAvailable();
}

QString TCNPlayer::GetNoImageFileName() const {
    return (Sex().isEmpty() ? QStringLiteral("X") : Sex()) + QStringLiteral("-NoImage.svg");
}

QString TCNPlayer::GetNoImagePath() const {
    return GetImagesPath() + GetNoImageFileName();
}

// Uses the player's own team, or roster for a player not yet added to one; with neither it checks
// nothing. Raises EDatabaseError naming the other player with the same Id.
void TCNPlayer::CheckUniqueId(const TCNTeam* roster) const {
    const TCNTeam* team = Team() ? Team() : roster;
    if (!team)
        return;
    for (int i = 0; i < team->PlayersCount(); ++i) {
        const TCNPlayer* other = team->GetPlayers(i);
        if (other != this && other->Id() == Id())
            throw EDatabaseError(Format(ERR_ID_ALREADY_EXIST(), {Id(), other->GetDescription()}));
    }
}

// The score is the sum of each counter times its weight, leaving technical fouls out, and 0
// without a game or rules. With the default weights, 3 made twos, 2 missed twos and 4 defensive
// rebounds give 6 - 2 + 4 = 8.
void TCNPlayer::RecalcScore() {
    const TCNGame* game = GetGame();
    const TCNScoring* rules = game ? game->Scoring_Rules() : nullptr;
    if (!rules) {
        SetScore(0);
        return;
    }
    int score = 0;
    for (int i = 0; i < StatCodeCount; ++i) {
        const TStatCode code = TStatCode(i);
        if (code != scKO_TF)
            score += Counter(code) * rules->Weight(code);
    }
    SetScore(score);
}

void TCNPlayer::RecalcTeamPoints() {
    if (TCNTeam* team = Team())
        team->RecalcPoints();
}

// At or above the game's limit, the player is put out for fouls through an event. Below it, a
// player already out for fouls (a foul taken back) returns to the bench. Either way the clock
// stops.
void TCNPlayer::CheckStatusByFouls() {
    TCNGame* game = GetGame();
    if (!game)
        return;
    const int fouls = GetTotalFouls();
    if (fouls >= game->Fouls_for_expulsion()) {
        CreaEventoPlayerCambiaStatus(this, sgFuoriFouls, game->GetCurrentQuarter());
        game->SetTimer_active(false);
    } else if (Status() == sgFuoriFouls) {
        CreaEventoPlayerCambiaStatus(this, sgInBench, game->GetCurrentQuarter());
        game->SetTimer_active(false);
    }
}

// Skipped while updates are disabled on the player, as during Reset, or suspended on the game;
// modes choose what the court frame reloads.
void TCNPlayer::RefreshCourtFrame(TRefreshModes modes) {
    if (FDisableUpdate)
        return;
    if (const TCNGame* game = GetGame(); game && game->RefreshSuspended())
        return;
    if (ICNCourtFrameView* view = FFrameInCampo.Get())
        view->AssignPlayer(this, modes);
}

void TCNPlayer::RefreshBenchFrame() {
    if (FDisableUpdate)
        return;
    if (const TCNGame* game = GetGame(); game && game->RefreshSuspended())
        return;
    if (ICNBenchRowView* view = FFrameInBench.Get())
        view->Assign(this);
}

void TCNPlayer::RefreshFrames(TRefreshModes modes) {
    RefreshCourtFrame(modes);
    RefreshBenchFrame();
}

// Needs both views. A player on court shows only the court frame, a player in any other status
// only the bench row, then both are refreshed with every mode.
void TCNPlayer::UpdateFramesVisibility() {
    ICNCourtFrameView* court = FFrameInCampo.Get();
    ICNBenchRowView* bench = FFrameInBench.Get();
    if (!court || !bench)
        return;
    if (const TCNGame* game = GetGame(); game && game->RefreshSuspended())
        return;
    court->SetFrameVisible(Status() == sgInCampo);
    bench->SetFrameVisible(Status() != sgInCampo);
    RefreshFrames(AllRefreshModes());
}

void TCNPlayer::Reset() {
    // The frames are refreshed once by the caller, not once per counter.
    struct TUpdateGuard {
        TCNPlayer* Player;
        ~TUpdateGuard() { Player->SetDisableUpdate(false); }
    } guard{this};
    // Set after the guard exists, so updates come back when the guard ends, even if a counter
    // setter throws.
    SetDisableUpdate(true);
    // Each counter goes through SetCounter, so the quarter's fouls and the team's points follow
    // the counters back to 0.
    for (TStatCode code :
         {scKO_PF, scKO_TF, scKO_TO, scKO_BA, scKO_T1, scKO_T2, scKO_T3, scOK_AST, scOK_FA, scOK_ST,
          scOK_DEF, scOK_OFF, scOK_BS, scOK_T1, scOK_T2, scOK_T3})
        SetCounter(code, 0);
    SetScore(0);
    SetStatusEnum(sgInBench);
    SetPlayed_Time(0);
    ShootingMap()->ClearShots();
}

// Calls each caching getter so its attribute holds the current value before a save. With an event
// index the shots copy their event's stored text; without one each shot looks its event up in the
// game.
void TCNPlayer::RecalcDerivedValues(const TCNEventsById* events) {
    Total_Points();
    Total_Rebounds();
    for (int k = 1; k <= 3; ++k) {
        TOT_T(k);
        PER_T(k);
    }
    TimeStr();
    PictureNoImage();
    // The map is read with HeldObject and may be null; a player without one has no shot texts to
    // write.
    const TCNShootingMap* map = static_cast<TCNShootingMap*>(FShootingMap->HeldObject());
    if (!map)
        return;
    for (int i = 0; i < map->TiriCount(); ++i) {
        TCNShoot* shot = map->GetTiri(i);
        if (!events) {
            shot->RicalcolaDescription();
            continue;
        }
        const TCNEvent* event = shot->IdEvent().isEmpty() ? nullptr : events->Find(shot->IdEvent());
        // The event's stored text is used, not GetDescription, which would work it out again;
        // TCNGame::RecalcDerivedValues has just rebuilt those texts.
        shot->SetDescription(event ? event->TQVInstantObject::GetDescription() : QString());
    }
}

// ---------------------------------------------------------------------------
// TCNTeam

void TCNTeam::AfterCreateAttributes() {
    FPlayers = Attribute<TInstantParts>(QStringLiteral("Players"));
    FTeam_manager = Attribute<TInstantString>(QStringLiteral("Team_manager"));
    FCoach = Attribute<TInstantString>(QStringLiteral("Coach"));
    for (int k = 0; k < 3; ++k) {
        FCAvg[std::size_t(k)] = Attribute<TInstantString>(QStringLiteral("CAvg_T%1").arg(k + 1));
        FTOT[std::size_t(k)] = Attribute<TInstantInteger>(QStringLiteral("TOT_T%1").arg(k + 1));
    }
    FJersey_Color = Attribute<TInstantInteger>(QStringLiteral("Jersey_Color"));
    FNumber_Color = Attribute<TInstantInteger>(QStringLiteral("Number_Color"));
    for (int i = 0; i < StatCodeCount; ++i)
        FCounters[std::size_t(i)] = Attribute<TInstantInteger>(StatCodeName(TStatCode(i)));
    FLogo = Attribute<TInstantString>(QStringLiteral("Logo"));
    FLogoFullPath = Attribute<TInstantString>(QStringLiteral("LogoFullPath"));
    FPoints = Attribute<TInstantInteger>(QStringLiteral("Points"));
    FTotal_Rebounds = Attribute<TInstantInteger>(QStringLiteral("Total_Rebounds"));
    FScore = Attribute<TInstantInteger>(QStringLiteral("Score"));
    FBackground = Attribute<TInstantString>(QStringLiteral("Background"));
    FLable = Attribute<TInstantString>(QStringLiteral("Lable"));
    FTimeStr = Attribute<TInstantString>(QStringLiteral("TimeStr"));
    FPlayed_Time = Attribute<TInstantTime>(QStringLiteral("Played_Time"));
    FTimeOuts = Attribute<TInstantParts>(QStringLiteral("TimeOuts"));
    FFouls = Attribute<TInstantParts>(QStringLiteral("Fouls"));
    FTeamRebs = Attribute<TInstantParts>(QStringLiteral("TeamRebs"));
    FTot_Fouls = Attribute<TInstantInteger>(QStringLiteral("Tot_Fouls"));
    FTot_TeamRebs = Attribute<TInstantInteger>(QStringLiteral("Tot_TeamRebs"));
    FIdFileName = Attribute<TInstantString>(QStringLiteral("IdFileName"));
    FSex = Attribute<TInstantString>(QStringLiteral("Sex"));
    // Score columns by position, with the extra last entry holding the overtime column.
    for (int k = 0; k < ScoreQuarterColumns; ++k)
        FScoreColumns[std::size_t(k)] =
            Attribute<TInstantString>(QStringLiteral("Quarter%1_Points").arg(k + 1));
    FScoreColumns[std::size_t(ScoreQuarterColumns)] =
        Attribute<TInstantString>(QStringLiteral("Overtime_Points"));
    TQVInstantObject::AfterCreateAttributes();
    // Both colours start at 0 after the base set-up, so CheckValues reports them as equal until
    // one is changed.
    FJersey_Color->SetValue(0);
    FNumber_Color->SetValue(0);
}

TInstantObject* TCNTeam::Clone(TInstantConnector* connector) const {
    TInstantObject* copy = TQVInstantObject::Clone(connector);
    copy->SetId(Id());
    return copy;
}

// The name and label count as missing when they are blank after trimming.
void TCNTeam::CheckValues(TStringList& errorList) {
    if (IsBlank(GetDescription()))
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {STR_NOME_SQUADRA()}), this);
    if (IsBlank(Lable()))
        errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {STR_SIGLA()}), this);
    if (Jersey_Color() == Number_Color())
        errorList.AddObject(Format(ERR_FIELDS_EQUAL(), {STR_COLORE_MAGLIA(), STR_NUM_MAGLIA()}),
                            this);
}

// Compares every pair once. The same Id or the same description (both by SameText) is an error and
// the same number a warning, each tied to the later player of the pair.
void TCNTeam::CheckPlayers(TStringList& errors, TStringList& warnings) const {
    for (int i = 0; i < PlayersCount(); ++i) {
        const TCNPlayer* first = GetPlayers(i);
        for (int j = i + 1; j < PlayersCount(); ++j) {
            TCNPlayer* second = GetPlayers(j);
            if (SameText(first->Id(), second->Id()))
                errors.AddObject(Format(ERR_STESSO_CODICE(),
                                        {first->GetDescription(), second->GetDescription()}),
                                 second);
            if (SameText(first->GetDescription(), second->GetDescription()))
                errors.AddObject(Format(ERR_STESSO_NOME(), {first->Id(), second->Id()}), second);
            if (first->Number() == second->Number())
                warnings.AddObject(Format(ERR_STESSA_MAGLIA(), {first->Id(), second->Id()}),
                                   second);
        }
    }
}

// Points and totals go through their setters, which move the current quarter's counts by the
// difference.
void TCNTeam::ResetTeam() {
    for (int i = 0; i < PlayersCount(); ++i)
        GetPlayers(i)->Reset();
    ClearTimeOuts();
    ClearFouls();
    ClearTeamRebs();
    SetPoints(0);
    SetTot_Fouls(0);
    SetTot_TeamRebs(0);
}

// For Sex, the codes M, F and X are offered, the last described as mixed; any other attribute goes
// to the base class.
void TCNTeam::GetLookupValues(const QString& attributeName, TStringList& values) const {
    if (attributeName.compare(QLatin1String("Sex"), Qt::CaseInsensitive) != 0) {
        TQVInstantObject::GetLookupValues(attributeName, values);
        return;
    }
    values.Add(QStringLiteral("M"));
    values.Add(QStringLiteral("F"));
    values.Add(QStringLiteral("X"));
}

void TCNTeam::GetLookupDescriptions(const QString& attributeName, TStringList& descriptions) const {
    if (attributeName.compare(QLatin1String("Sex"), Qt::CaseInsensitive) != 0) {
        TQVInstantObject::GetLookupDescriptions(attributeName, descriptions);
        return;
    }
    descriptions.Add(SESSO_MASCHILE());
    descriptions.Add(SESSO_FEMMINILE());
    descriptions.Add(SESSO_MISTA());
}

// The derived values are written before BeforeStore and the save.
void TCNTeam::SaveToFile(const QString& fileName) {
    RecalcDerivedValues();
    BeforeStore();
    TQVInstantObject::SaveToFile(fileName);
}

TCNPlayer* TCNTeam::GetPlayers(int index) const {
    return ItemAs<TCNPlayer>(FPlayers, index);
}

void TCNTeam::SetPlayers(int index, TCNPlayer* value) {
    FPlayers->SetItems(index, value);
}

int TCNTeam::AddPlayer(TCNPlayer* player) {
    return FPlayers->Add(player);
}

void TCNTeam::DeletePlayer(int index) {
    FPlayers->Delete(index);
}

// A linear search with an exact Id match.
TCNPlayer* TCNTeam::FindPlayer(const QString& id) const {
    return FindById<TCNPlayer>(FPlayers, id);
}

// Logo is a name relative to the working folder; the two are joined on each call.
QString TCNTeam::LogoFullPath() const {
    return GetCNRegistry()->DefaultWorkingPath() + Logo();
}

// Stored only when the team has a current quarter, whose running total for this side then takes
// the same value. Negative values are ignored.
void TCNTeam::SetPoints(int value) {
    if (value < 0)
        return;
    TCNGame* game = Game();
    TCNQuarter* quarter = game ? game->GetCurrentQuarter() : nullptr;
    if (!quarter)
        return;
    FPoints->SetValue(value);
    if (IsOwnTeam())
        quarter->SetTeamPoints(value);
    else
        quarter->SetOpponents_Points(value);
    game->RefreshScoreboard();
}

// The label is stored trimmed, and the value also becomes the team's Id, which events compare with
// IdTeamPlayer.
void TCNTeam::SetLable(const QString& value) {
    FLable->SetValue(Trim(value));
    SetId(value);
}

QString TCNTeam::TimeStr() const {
    FTimeStr->SetValue(TimeMinSec(Played_Time()));
    return FTimeStr->Value();
}

// Adds delta to this side's foul count (fouls true) or team-rebound count in the current quarter;
// without a quarter nothing changes.
void TCNTeam::AddQuarterCount(bool fouls, int delta) {
    TCNGame* game = Game();
    TCNQuarter* quarter = game ? game->GetCurrentQuarter() : nullptr;
    if (!quarter)
        return;
    if (fouls) {
        if (IsOwnTeam())
            quarter->SetTeam_Fouls(quarter->Team_Fouls() + delta);
        else
            quarter->SetOpponents_Fouls(quarter->Opponents_Fouls() + delta);
    } else {
        if (IsOwnTeam())
            quarter->SetTeam_TeamRebs(quarter->Team_TeamRebs() + delta);
        else
            quarter->SetOpponents_TeamRebs(quarter->Opponents_TeamRebs() + delta);
    }
}

// The quarter gets the difference first, then the total is stored. Raising Tot_Fouls from 3 to 5
// adds 2 to the current quarter.
void TCNTeam::SetTot_Fouls(int value) {
    if (value < 0)
        return;
    AddQuarterCount(true, value - Tot_Fouls());
    FTot_Fouls->SetValue(value);
}

void TCNTeam::SetTot_TeamRebs(int value) {
    if (value < 0)
        return;
    AddQuarterCount(false, value - Tot_TeamRebs());
    FTot_TeamRebs->SetValue(value);
}

// The Id made into a valid file name with '_' as the replacement character, stored on each read.
QString TCNTeam::IdFileName() const {
    FIdFileName->SetValue(MakeValidFileName(Id(), u'_', false));
    return FIdFileName->Value();
}

// Upper-cased, and unlike a player's, "X" is accepted too; any other value leaves the stored one.
void TCNTeam::SetSex(const QString& value) {
    const QString upper = value.toUpper();
    if (upper.isEmpty() || upper == QLatin1String("M") || upper == QLatin1String("F") ||
        upper == QLatin1String("X"))
        FSex->SetValue(upper);
}

TCNTimeOut* TCNTeam::GeTCNTimeOuts(int index) const {
    return ItemAs<TCNTimeOut>(FTimeOuts, index);
}
void TCNTeam::SeTCNTimeOuts(int index, TCNTimeOut* value) {
    FTimeOuts->SetItems(index, value);
}
TCNFoul* TCNTeam::GeTCNFouls(int index) const {
    return ItemAs<TCNFoul>(FFouls, index);
}
void TCNTeam::SeTCNFouls(int index, TCNFoul* value) {
    FFouls->SetItems(index, value);
}
TCNTeamReb* TCNTeam::GeTCNTeamRebs(int index) const {
    return ItemAs<TCNTeamReb>(FTeamRebs, index);
}
void TCNTeam::SeTCNTeamRebs(int index, TCNTeamReb* value) {
    FTeamRebs->SetItems(index, value);
}

// The list holds the new item once Add has returned, and the returned index is the item's position
// in it.
int TCNTeam::AddTimeOut() {
    TInstantRef<TCNTimeOut> item = CreateCNObject<TCNTimeOut>();
    const int index = FTimeOuts->Add(item.get());
    item.release();
    return index;
}

int TCNTeam::AddFoul() {
    TInstantRef<TCNFoul> item = CreateCNObject<TCNFoul>();
    const int index = FFouls->Add(item.get());
    item.release();
    return index;
}

int TCNTeam::AddTeamReb() {
    TInstantRef<TCNTeamReb> item = CreateCNObject<TCNTeamReb>();
    const int index = FTeamRebs->Add(item.get());
    item.release();
    return index;
}

// Stamps the item with the current quarter's number and clock, and gives it "<quarter> - mm:ss" as
// both description and Id. Without a quarter the item stays blank.
void TCNTeam::StampNow(TCNTimedItem* item) {
    TCNGame* game = Game();
    const TCNQuarter* quarter = game ? game->GetCurrentQuarter() : nullptr;
    if (!quarter)
        return;
    item->SetQuarter_Num(quarter->Number());
    item->SetTimer(quarter->Timer());
    item->SetDescription(
        Format(QStringLiteral("%s - %s"), {quarter->GetDescription(), item->TimerStr()}));
    item->SetId(item->GetDescription());
}

int TCNTeam::AddTimeOutNow() {
    const int index = AddTimeOut();
    StampNow(GeTCNTimeOuts(index));
    if (TCNGame* game = Game())
        game->RefreshScoreboard();
    return index;
}

int TCNTeam::AddFoulNow() {
    const int index = AddFoul();
    StampNow(GeTCNFouls(index));
    if (TCNGame* game = Game())
        game->RefreshScoreboard();
    return index;
}

int TCNTeam::AddTeamRebNow() {
    const int index = AddTeamReb();
    StampNow(GeTCNTeamRebs(index));
    // A team rebound also raises the team total, which adds 1 to the current quarter's count
    // through SetTot_TeamRebs.
    SetTot_TeamRebs(Tot_TeamRebs() + 1);
    if (TCNGame* game = Game())
        game->RefreshScoreboard();
    return index;
}

void TCNTeam::ClearTimeOuts() {
    FTimeOuts->Clear();
}
void TCNTeam::ClearFouls() {
    FFouls->Clear();
}
void TCNTeam::ClearTeamRebs() {
    FTeamRebs->Clear();
}
void TCNTeam::RemoveTimeOut(TCNTimeOut* item) {
    FTimeOuts->Remove(item);
}
void TCNTeam::RemoveFoul(TCNFoul* item) {
    FFouls->Remove(item);
}
void TCNTeam::RemoveTeamReb(TCNTeamReb* item) {
    // The total drops only when the item was found in the list.
    if (FTeamRebs->Remove(item) >= 0)
        SetTot_TeamRebs(Tot_TeamRebs() - 1);
}

TCNGame* TCNTeam::Game() const {
    return dynamic_cast<TCNGame*>(Owner());
}

// The own team is the game's Team part; the opponents and a team outside a game are not.
bool TCNTeam::IsOwnTeam() const {
    const TCNGame* game = Game();
    return game && game->Team() == this;
}

// One more than the highest numeric Id, with Ids that are not numbers counting as 0. Ids "3", "7"
// and "x" give "8"; no players give "1".
QString TCNTeam::GetNextPlayerId() const {
    int highest = 0;
    for (int i = 0; i < PlayersCount(); ++i)
        highest = std::max(highest, StrToIntDef(GetPlayers(i)->Id(), 0));
    return QString::number(std::max(highest + 1, 1));
}

// The largest number of attempts of one kind (free throws, twos or threes) by any one player.
int TCNTeam::GetMaxAttempts() const {
    int result = 0;
    for (int i = 0; i < PlayersCount(); ++i) {
        const TCNPlayer* player = GetPlayers(i);
        for (std::size_t k = 0; k < 3; ++k)
            result =
                std::max(result, player->Counter(MadeCodes[k]) + player->Counter(MissedCodes[k]));
    }
    return result;
}

// Ascending by shirt number; equal numbers give 0.
int TCNTeam::ComparePlayersByNumber(const TCNPlayer* a, const TCNPlayer* b) {
    if (b->Number() < a->Number())
        return 1;
    if (a->Number() < b->Number())
        return -1;
    return 0;
}

// The own team follows UseShootingMap and the opponents follow UseShootingMap_Opponents; a team
// outside a game uses none.
bool TCNTeam::UsesShootingMap() const {
    const TCNGame* game = Game();
    if (!game)
        return false;
    return IsOwnTeam() ? game->UseShootingMap() : game->UseShootingMap_Opponents();
}

// Sums the players' points and stores them through SetPoints, which also updates the current
// quarter's running total.
void TCNTeam::RecalcPoints() {
    int points = 0;
    for (int i = 0; i < PlayersCount(); ++i)
        points += GetPlayers(i)->Total_Points();
    SetPoints(points);
}

// One pass over the players sums attempts, every counter, rebounds, score and played time. Team
// rebounds are added on top of the players' rebounds.
void TCNTeam::RecalcTotals() {
    std::array<int, StatCodeCount> totals{};
    int rebounds = 0, score = 0;
    std::array<int, 3> attempts{};
    TDateTime played = 0;
    for (int i = 0; i < PlayersCount(); ++i) {
        const TCNPlayer* player = GetPlayers(i);
        for (int k = 1; k <= 3; ++k)
            attempts[std::size_t(k - 1)] += player->TOT_T(k);
        for (int c = 0; c < StatCodeCount; ++c)
            totals[std::size_t(c)] += player->Counter(TStatCode(c));
        rebounds += player->Total_Rebounds();
        score += player->Score();
        played += player->Played_Time();
    }
    for (int c = 0; c < StatCodeCount; ++c)
        FCounters[std::size_t(c)]->SetValue(totals[std::size_t(c)]);
    FTotal_Rebounds->SetValue(rebounds + Tot_TeamRebs());
    FScore->SetValue(score);
    // Files keep a time to the millisecond, so a sum read back rarely equals
    // the floating-point sum worked out again: only another millisecond is a
    // change, or merely reading a game would mark it changed.
    if (ToMSecs(played) != ToMSecs(FPlayed_Time->Value()))
        FPlayed_Time->SetValue(played);
    for (std::size_t k = 0; k < 3; ++k) {
        FTOT[k]->SetValue(attempts[k]);
        // Team percentages come from the summed made and missed counts, not from an average of the
        // players' percentages.
        FCAvg[k]->SetValue(PercentageToText(CalcPercentage(totals[std::size_t(MadeCodes[k])],
                                                           totals[std::size_t(MissedCodes[k])])));
    }
}

// Players first, since the team totals are summed from the values they have just stored.
void TCNTeam::RecalcDerivedValues(const TCNEventsById* events) {
    for (int i = 0; i < PlayersCount(); ++i)
        GetPlayers(i)->RecalcDerivedValues(events);
    RecalcTotals();
    TimeStr();
    IdFileName();
}

// ---------------------------------------------------------------------------
// TCNEventsById

namespace {

// The value of an Id written as the game writes numbers ("0", "17"; not "017"
// or "+17"), or -1: two Ids have the same value only when they read alike.
qint32 CanonicalNumber(QStringView id) {
    // At most nine digits, so the value fits qint32, with 999999999 the largest. "17" gives 17.
    if (id.isEmpty() || id.size() > 9 || (id.size() > 1 && id[0] == u'0'))
        return -1;
    qint32 value = 0;
    for (const QChar c : id) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

TCNEventsById::TCNEventsById(const TCNGame& game) {
    FByNumber.reserve(game.EventsCount());
    // Backwards, so that the first event of an Id is the one kept.
    for (int i = game.EventsCount() - 1; i >= 0; --i) {
        TCNEvent* event = game.GetEvents(i);
        // Numeric Ids are keyed by value and all others by exact text.
        const qint32 number = CanonicalNumber(event->Id());
        if (number >= 0)
            FByNumber.insert(number, event);
        else
            FByText.insert(event->Id(), event);
    }
}

TCNEvent* TCNEventsById::Find(const QString& id) const {
    // The query is sorted the same way, so "017" is found only under the text "017".
    const qint32 number = CanonicalNumber(id);
    return number >= 0 ? FByNumber.value(number, nullptr) : FByText.value(id, nullptr);
}

// ---------------------------------------------------------------------------
// TCNGame

TCNGame::~TCNGame() {
    // The scoreboard view is let go together with the game.
    FFrameTabellone.Free();
}

void TCNGame::AfterCreateAttributes() {
    FOpponents = Attribute<TInstantPart>(QStringLiteral("Opponents"));
    FBonus_Fouls = Attribute<TInstantInteger>(QStringLiteral("Bonus_Fouls"));
    FCompetition = Attribute<TInstantString>(QStringLiteral("Competition"));
    FSCMCode = Attribute<TInstantString>(QStringLiteral("SCMCode"));
    FDateTimeStr = Attribute<TInstantString>(QStringLiteral("DateTimeStr"));
    FDate_Time = Attribute<TInstantDateTime>(QStringLiteral("Date_Time"));
    FRegular_Quarter_Duration =
        Attribute<TInstantInteger>(QStringLiteral("Regular_Quarter_Duration"));
    FExtratime_Duration = Attribute<TInstantInteger>(QStringLiteral("Extratime_Duration"));
    FFouls_for_expulsion = Attribute<TInstantInteger>(QStringLiteral("Fouls_for_expulsion"));
    FTurn = Attribute<TInstantString>(QStringLiteral("Turn"));
    FPlace = Attribute<TInstantString>(QStringLiteral("Place"));
    FRegular_quarter_count = Attribute<TInstantInteger>(QStringLiteral("Regular_quarter_count"));
    FNum_Players = Attribute<TInstantInteger>(QStringLiteral("Num_Players"));
    FNum_Players_Available = Attribute<TInstantInteger>(QStringLiteral("Num_Players_Available"));
    FScoring_Rules = Attribute<TInstantPart>(QStringLiteral("Scoring_Rules"));
    FTeam = Attribute<TInstantPart>(QStringLiteral("Team"));
    FSeason = Attribute<TInstantString>(QStringLiteral("Season"));
    FStatus = Attribute<TInstantInteger>(QStringLiteral("Status"));
    FQuarters = Attribute<TInstantParts>(QStringLiteral("Quarters"));
    FTimer_active = Attribute<TInstantBoolean>(QStringLiteral("Timer_active"));
    FThrowType = Attribute<TInstantParts>(QStringLiteral("ThrowType"));
    FEventType = Attribute<TInstantParts>(QStringLiteral("EventType"));
    FIdSequence = Attribute<TInstantPart>(QStringLiteral("IdSequence"));
    FEvents = Attribute<TInstantParts>(QStringLiteral("Events"));
    FUseShootingMap = Attribute<TInstantBoolean>(QStringLiteral("UseShootingMap"));
    FUseShootingMap_Opponents =
        Attribute<TInstantBoolean>(QStringLiteral("UseShootingMap_Opponents"));
    FIdFileName = Attribute<TInstantString>(QStringLiteral("IdFileName"));
    FShootingMapType = Attribute<TInstantString>(QStringLiteral("ShootingMapType"));
    FAutoStopTimeOnFouls = Attribute<TInstantBoolean>(QStringLiteral("AutoStopTimeOnFouls"));
    FDoubleTeam = Attribute<TInstantBoolean>(QStringLiteral("DoubleTeam"));
    FOvertime_Title = Attribute<TInstantString>(QStringLiteral("Overtime_Title"));
    TQVInstantObject::AfterCreateAttributes();
}

void TCNGame::AfterCreate() {
    TQVInstantObject::AfterCreate();
    // Each new part is handed to its attribute first and then let go from the local reference; the
    // part attribute holds it from then on.
    const auto newPart = [](TInstantPart* part, auto made) {
        part->SetValue(made.get());
        made.release();
    };
    newPart(FTeam, CreateCNObject<TCNTeam>());
    newPart(FOpponents, CreateCNObject<TCNTeam>());
    newPart(FScoring_Rules, CreateCNObject<TCNScoring>());
    newPart(FIdSequence, CreateCNObject<TCNIdSequence>());
    SetDate_Time(Now());
    SetStatus(spDaSvolgere);
    SetUseShootingMap(true);
    SetShootingMapType(QStringLiteral("STD"));
    SetUseShootingMap_Opponents(false);
    SetNum_Players(5);
    SetNum_Players_Available(10);
    // Stored together, then the first quarter once: the setters would each
    // rebuild it from a half-set game.
    FRegular_quarter_count->SetValue(4);
    FRegular_Quarter_Duration->SetValue(10);
    FExtratime_Duration->SetValue(5);
    RebuildQuarters();
    SetBonus_Fouls(10);
    SetFouls_for_expulsion(5);
    CreateEventTypes();
    CreateShootTypes();
}

TCNTeam* TCNGame::Opponents() const {
    return static_cast<TCNTeam*>(FOpponents->Value());
}
TCNTeam* TCNGame::Team() const {
    return static_cast<TCNTeam*>(FTeam->Value());
}
TCNScoring* TCNGame::Scoring_Rules() const {
    return static_cast<TCNScoring*>(FScoring_Rules->Value());
}
TCNIdSequence* TCNGame::IdSequence() const {
    return static_cast<TCNIdSequence*>(FIdSequence->Value());
}

// Season "S1", Competition "Serie C" and Turn "3" give the description "S1-Serie C-3" and the Id
// "S1-Serie_C-3". Each of the three setters rebuilds both.
void TCNGame::RebuildIdAndDescription() {
    const QString description =
        Season() + QLatin1Char('-') + Competition() + QLatin1Char('-') + Turn();
    QString id = description;
    id.replace(QLatin1Char(' '), QLatin1Char('_'));
    SetId(id);
    SetDescription(description);
}

void TCNGame::SetCompetition(const QString& value) {
    FCompetition->SetValue(value);
    RebuildIdAndDescription();
}

void TCNGame::SetTurn(const QString& value) {
    FTurn->SetValue(value);
    RebuildIdAndDescription();
}

void TCNGame::SetSeason(const QString& value) {
    FSeason->SetValue(value);
    RebuildIdAndDescription();
}

QString TCNGame::DateTimeStr() const {
    // Rewritten from Date_Time on each read.
    FDateTimeStr->SetValue(DateTimeToShortStr(Date_Time()));
    return FDateTimeStr->Value();
}

void TCNGame::SetDate_Time(TDateTime value) {
    FDate_Time->SetValue(value);
    DateTimeStr();
}

// Ignored once the game has started, and raises for a length outside 1..59. When rebuilding the
// quarters throws, the guard puts the old length back.
void TCNGame::SetRegular_Quarter_Duration(int value) {
    if (IsStarted())
        return;
    CheckQuarterLength(value, STR_DUR_TEMPO_REG());
    const int old = Regular_Quarter_Duration();
    FRegular_Quarter_Duration->SetValue(value);
    TScopeExit undo([this, old] { FRegular_Quarter_Duration->SetValue(old); });
    RebuildQuarters();
    undo.Dismiss();
}

// Only checked and stored: extra times already made keep the length they were made with.
void TCNGame::SetExtratime_Duration(int value) {
    CheckQuarterLength(value, STR_DUR_TEMPO_SUPPL());
    FExtratime_Duration->SetValue(value);
}

// The count is stored even after the start, when the quarters are left as they are. Before the
// start the first quarter is rebuilt, and if that throws the old count comes back.
void TCNGame::SetRegular_quarter_count(int value) {
    const int old = Regular_quarter_count();
    FRegular_quarter_count->SetValue(value);
    if (IsStarted())
        return;
    // A length that cannot be a quarter: nothing was rebuilt.
    TScopeExit undo([this, old] { FRegular_quarter_count->SetValue(old); });
    RebuildQuarters();
    undo.Dismiss();
}

// Turning the clock on requires CanStartTimer, and an unchanged value does nothing. Each change
// records a timer event in the current quarter.
void TCNGame::SetTimer_active(bool value) {
    if (value && !CanStartTimer())
        return;
    if (value == Timer_active())
        return;
    FTimer_active->SetValue(value);
    // Without its event the change did not happen.
    TScopeExit undo([this, value] { FTimer_active->SetValue(!value); });
    CreaEventoPartitaTimer(value, GetCurrentQuarter());
    undo.Dismiss();
}

// Writes the attribute by name, without the checks and the event of SetTimer_active.
void SetTimerActiveRaw(TCNGame* game, bool value) {
    game->AttributeByName(QStringLiteral("Timer_active"))->SetAsVariant(Variant(value));
}

QString TCNGame::IdFileName() const {
    FIdFileName->SetValue(MakeValidFileName(Id(), u'_', false));
    return FIdFileName->Value();
}

// An empty type is replaced by "STD" and written back before it is returned.
QString TCNGame::ShootingMapType() const {
    if (FShootingMapType->Value().isEmpty())
        FShootingMapType->SetValue(QStringLiteral("STD"));
    return FShootingMapType->Value();
}

TCNQuarter* TCNGame::GetQuarters(int index) const {
    return ItemAs<TCNQuarter>(FQuarters, index);
}
void TCNGame::SetQuarters(int index, TCNQuarter* value) {
    FQuarters->SetItems(index, value);
}
TCNEventType* TCNGame::GetEventType(int index) const {
    return ItemAs<TCNEventType>(FEventType, index);
}
void TCNGame::SetEventType(int index, TCNEventType* value) {
    FEventType->SetItems(index, value);
}
TCNShootType* TCNGame::GetThrowType(int index) const {
    return ItemAs<TCNShootType>(FThrowType, index);
}
void TCNGame::SetThrowType(int index, TCNShootType* value) {
    FThrowType->SetItems(index, value);
}
TCNEvent* TCNGame::GetEvents(int index) const {
    return ItemAs<TCNEvent>(FEvents, index);
}
void TCNGame::SetEvents(int index, TCNEvent* value) {
    FEvents->SetItems(index, value);
}

// An event without an Id gets the next number of the game's sequence before it is added.
int TCNGame::AddEvent(TCNEvent* event) {
    if (event->Id().isEmpty())
        event->SetId(IdSequence()->NextIdText());
    return FEvents->Add(event);
}

// Returns the list's result for the removal.
int TCNGame::RemoveEvent(TCNEvent* event) {
    return FEvents->Remove(event);
}

void TCNGame::ClearEvents() {
    FEvents->Clear();
}
void TCNGame::ClearQuarters() {
    FQuarters->Clear();
}
void TCNGame::ClearEventTypes() {
    FEventType->Clear();
}
void TCNGame::ClearShootTypes() {
    FThrowType->Clear();
}
void TCNGame::DeleteQuarter(int index) {
    FQuarters->Delete(index);
}
int TCNGame::IndexOfQuarter(const TCNQuarter* quarter) const {
    return FQuarters->IndexOf(quarter);
}

// The list holds the new type once Add has returned.
int TCNGame::AddEventType(const QString& id, const QString& description, int category) {
    TInstantRef<TCNEventType> type = CreateCNObject<TCNEventType>();
    type->SetId(id);
    type->SetDescription(description);
    type->SetCategory(category);
    const int index = FEventType->Add(type.get());
    type.release();
    return index;
}

int TCNGame::AddShootType(const QString& id, const QString& description) {
    TInstantRef<TCNShootType> type = CreateCNObject<TCNShootType>();
    type->SetId(id);
    type->SetDescription(description);
    const int index = FThrowType->Add(type.get());
    type.release();
    return index;
}

// Replaces every event type with the nineteen standard ones, their descriptions read in the
// current language.
void TCNGame::CreateEventTypes() {
    ClearEventTypes();
    for (const TCNStandardEventType& type : StandardEventTypes())
        AddEventType(QString::fromLatin1(type.Id), type.Description(), type.Category);
}

// One shot type only, with a generic Id.
void TCNGame::CreateShootTypes() {
    ClearShootTypes();
    AddShootType(IdTiroGenerico(), TIRO());
}

TCNEvent* TCNGame::FindEvent(const QString& id) const {
    return FindById<TCNEvent>(FEvents, id);
}
TCNQuarter* TCNGame::FindQuarter(const QString& id) const {
    return FindById<TCNQuarter>(FQuarters, id);
}
TCNShootType* TCNGame::FindShootType(const QString& id) const {
    return FindById<TCNShootType>(FThrowType, id);
}
TCNEventType* TCNGame::FindEventType(const QString& id) const {
    return FindById<TCNEventType>(FEventType, id);
}

// Throws instead of returning null, so callers may use the result directly.
TCNEventType* TCNGame::GetEventTypeById(const QString& id) const {
    TCNEventType* type = FindEventType(id);
    if (!type)
        throw Exception(Format(QStringLiteral("Internal Error: Event type %s not found."), {id}));
    return type;
}

// The current quarter is the last one in the list; null only when there are no quarters.
TCNQuarter* TCNGame::GetCurrentQuarter() const {
    const int count = QuartersCount();
    return count > 0 ? GetQuarters(count - 1) : nullptr;
}

// n is 1-based. The value is the running total after that quarter, and Null outside
// 1..QuartersCount.
Variant TCNGame::GetQuarterPoints(bool ownTeam, int n) const {
    if (n < 1 || n > QuartersCount())
        return Variant::Null();
    const TCNQuarter* quarter = GetQuarters(n - 1);
    return Variant(ownTeam ? quarter->TeamPoints() : quarter->Opponents_Points());
}

namespace {

// English ordinals: 1 gives "1st", 2 "2nd" and 3 "3rd"; 11 to 13 take "th", so 11 gives "11th" and
// 112 "112th"; 21 gives "21st".
QString Ordinal(int n) {
    const int tens = n % 100, units = n % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : units == 1             ? "st"
                         : units == 2             ? "nd"
                         : units == 3             ? "rd"
                                                  : "th";
    return QString::number(n) + QLatin1String(suffix);
}

} // namespace

void TCNGame::RecalcScoreColumns() {
    // Points from the quarters' running totals, so that the row adds up to the
    // last quarter's score even where a partial kept in a file is stale.
    std::array<std::array<QString, ScoreQuarterColumns + 1>, 2> cells;
    // before holds each side's running total after the previous quarter, and later the points that
    // fall past the columns.
    std::array<int, 2> later{}, before{};
    int regular = 0, firstLater = 0, lastLater = 0;
    bool anyLater = false, extraTime = false;
    for (int i = 0; i < QuartersCount(); ++i) {
        const TCNQuarter* quarter = GetQuarters(i);
        const std::array<int, 2> points = {quarter->TeamPoints(), quarter->Opponents_Points()};
        if (!quarter->Extratime())
            ++regular;
        for (std::size_t side = 0; side < 2; ++side) {
            const int partial = points[side] - before[side];
            before[side] = points[side];
            // Regular quarters fill the columns in order. Further regular quarters and every extra
            // time add their partials to the last cell.
            if (!quarter->Extratime() && regular <= ScoreQuarterColumns)
                cells[side][std::size_t(regular - 1)] = QString::number(partial);
            else
                later[side] += partial;
        }
        if (quarter->Extratime()) {
            extraTime = anyLater = true;
        } else if (regular > ScoreQuarterColumns) {
            anyLater = true;
            firstLater = firstLater ? firstLater : regular;
            lastLater = regular;
        }
    }
    // The title is "OT" with only extra times. With regular quarters past the columns it shows
    // their ordinals plus "+OT" when extra times follow: with four columns and six regular
    // quarters it would read "5th-6th".
    QString title = QStringLiteral("OT");
    if (firstLater) {
        title = Ordinal(firstLater);
        if (lastLater != firstLater)
            title += QLatin1Char('-') + Ordinal(lastLater);
        if (extraTime)
            title += QStringLiteral("+OT");
    }
    const std::array<TCNTeam*, 2> teams = {Team(), Opponents()};
    for (std::size_t side = 0; side < 2; ++side) {
        // The last cell stays empty when nothing fell past the columns.
        if (anyLater)
            cells[side][std::size_t(ScoreQuarterColumns)] = QString::number(later[side]);
        TCNTeam* team = teams[side];
        if (!team)
            continue;
        // Derived cells are written with changes disabled on the team, enabled again by the guard.
        team->DisableChanges();
        const TScopeExit enable([team] { team->EnableChanges(); });
        for (std::size_t k = 0; k < cells[side].size(); ++k)
            team->FScoreColumns[k]->SetValue(cells[side][k]);
    }
    DisableChanges();
    const TScopeExit enable([this] { EnableChanges(); });
    FOvertime_Title->SetValue(title);
}

// index is 0-based, and from Regular_quarter_count on the quarter is an extra time. Raises when
// the length that applies lies outside 1..59.
int TCNGame::QuarterLengthAt(int index) const {
    if (index >= Regular_quarter_count()) {
        CheckQuarterLength(Extratime_Duration(), STR_DUR_TEMPO_SUPPL());
        return Extratime_Duration();
    }
    CheckQuarterLength(Regular_Quarter_Duration(), STR_DUR_TEMPO_REG());
    return Regular_Quarter_Duration();
}

// The next quarter, with the length its position calls for.
TCNQuarter* TCNGame::NewQuarter() {
    return AppendQuarter(QuarterLengthAt(QuartersCount()), false);
}

// The quarter is added to the list first, so its setters can reach the game. Extratime is set
// before SetNumber, which picks the Id from it. The length is set before the clock, which SetTimer
// clamps to it.
TCNQuarter* TCNGame::AppendQuarter(int minutes, bool regular) {
    CheckQuarterLength(minutes, STR_DURATA_TEMPO());
    TInstantRef<TCNQuarter> made = CreateCNObject<TCNQuarter>();
    TCNQuarter* quarter = made.get();
    const int index = FQuarters->Add(quarter);
    made.release();
    // A quarter asked for as regular never becomes an extra time, whatever its position.
    quarter->SetExtratime(!regular && index >= Regular_quarter_count());
    quarter->SetDurata_minuti(minutes);
    quarter->SetNumber(index + 1);
    quarter->SetOpponents_Fouls(0);
    quarter->SetTeam_Fouls(0);
    quarter->SetOpponents_TeamRebs(0);
    quarter->SetTeam_TeamRebs(0);
    quarter->SetTimer(quarter->DurationAsTime());
    // The new quarter opens at the running totals of the one before, so its partial starts at 0.
    if (index == 0) {
        quarter->SetTeamPoints(0);
        quarter->SetOpponents_Points(0);
    } else {
        const TCNQuarter* before = GetQuarters(index - 1);
        quarter->SetTeamPoints(before->TeamPoints());
        quarter->SetOpponents_Points(before->Opponents_Points());
    }
    return quarter;
}

// Nothing changes after the start. The length is checked before the quarters are cleared, so a bad
// length leaves them as they were.
void TCNGame::RebuildQuarters() {
    if (IsStarted())
        return;
    const int minutes = QuarterLengthAt(0);
    ClearQuarters();
    AppendQuarter(minutes, false);
}

// SF marks every player who is on court at this moment, for both teams.
void TCNGame::MarkStartingFive() {
    for (const TCNTeam* team : {Team(), Opponents()})
        for (int i = 0; i < team->PlayersCount(); ++i) {
            TCNPlayer* player = team->GetPlayers(i);
            player->SetSF(player->IsOnCourt());
        }
}

// Moves the current quarter's clock by seconds, a negative value running it down, and gives the
// players on court the time that passed. A game not started, or at an interval, first records a
// change to in progress; a game not started also marks its starting players.
void TCNGame::AdvanceClock(int seconds) {
    if (Status() == spTerminata)
        return;
    TCNQuarter* quarter = GetCurrentQuarter();
    if (Status() == spDaSvolgere || Status() == spIntervallo) {
        if (Status() == spDaSvolgere)
            MarkStartingFive();
        CreaEventoPartitaCambiaStatus(spInCorso, quarter);
    }
    if (!quarter)
        return;
    // The players on court get exactly the time the clock moved: nothing for
    // a tick at 0:00 or a correction the quarter's length cuts off.
    // A clock below 0 (only a file can hold one) is just stopped at 0.
    const qint64 before = ToMSecs(quarter->Timer());
    // Example: a clock at 5:00 (300000 ms) and seconds -1 give wanted 299000 and moved -1000, so
    // each player on court gains 1 s. With 0.4 s left, wanted is below 0: the clock stops at 0,
    // moved is -400 and the timer is turned off.
    const qint64 wanted = before + qint64(seconds) * 1000;
    const bool expired = before < 0 || wanted < 0;
    quarter->SetTimer(FromMSecs(expired ? 0 : wanted));
    const qint64 moved = before < 0 ? 0 : ToMSecs(quarter->Timer()) - before;
    if (moved != 0) {
        for (const TCNTeam* team : {Team(), Opponents()})
            for (int i = 0; i < team->PlayersCount(); ++i) {
                TCNPlayer* player = team->GetPlayers(i);
                if (!player->IsOnCourt())
                    continue;
                player->SetPlayed_Time(FromMSecs(ToMSecs(player->Played_Time()) - moved));
                player->RefreshCourtFrame(TRefreshModes());
            }
    }
    if (expired)
        SetTimer_active(false);
    RefreshScoreboard();
}

// Decided once all regular quarters exist and the points differ; a tie leads to another quarter.
bool TCNGame::IsDecided() const {
    return QuartersCount() >= Regular_quarter_count() && Team()->Points() != Opponents()->Points();
}

// A decided game ends. Otherwise an interval is recorded and the next quarter appended, which is
// an extra time once the regular ones are used up.
void TCNGame::EndQuarter() {
    if (IsDecided()) {
        CreaEventoPartitaCambiaStatus(spTerminata, GetCurrentQuarter());
    } else {
        // Refused before the break is recorded when the next quarter cannot be made.
        const int minutes = QuarterLengthAt(QuartersCount());
        CreaEventoPartitaCambiaStatus(spIntervallo, GetCurrentQuarter());
        AppendQuarter(minutes, false);
    }
    RefreshScoreboard();
    RefreshPlayerFrames();
}

// Adds a regular quarter of the given length, raising the count of regular quarters by one before
// it is appended.
void TCNGame::AddQuarter(int minutes) {
    CheckQuarterLength(minutes, STR_DURATA_TEMPO());
    CreaEventoPartitaCambiaStatus(spIntervallo, GetCurrentQuarter());
    FRegular_quarter_count->SetValue(Regular_quarter_count() + 1);
    // A regular quarter with the next number, also after extra times: its Id
    // ("4T" after 1T, 1S, 2S) is then free, as an extra time's would not be.
    AppendQuarter(minutes, true);
    RefreshScoreboard();
}

// The clock can start only with time left in the current quarter, the clock stopped, the game not
// ended and both sides lined up.
bool TCNGame::CanStartTimer() const {
    const TCNQuarter* quarter = GetCurrentQuarter();
    return quarter && quarter->Timer() > 0 && !Timer_active() && Status() < spTerminata &&
           PlayersSchierati();
}

bool TCNGame::PlayersSchierati() const {
    return IsTeamLinedUp(Team()) && IsTeamLinedUp(Opponents());
}

// A team is lined up unless it has the wrong number on court while someone waits on the bench.
// With Num_Players 5: 5 on court is lined up; 4 on court and one on the bench is not; 4 on court
// and nobody on the bench is.
bool TCNGame::IsTeamLinedUp(const TCNTeam* team) const {
    int onCourt = 0;
    bool bench = false;
    for (int i = 0; i < team->PlayersCount(); ++i) {
        const int status = team->GetPlayers(i)->Status();
        if (status == sgInCampo)
            ++onCourt;
        else if (status == sgInBench)
            bench = true;
    }
    return !(onCourt != Num_Players() && bench);
}

// Scores first, then points and totals, which sum them; the opponents only when they have players.
void TCNGame::RecalcScores() {
    TCNTeam* team = Team();
    for (int i = 0; i < team->PlayersCount(); ++i)
        team->GetPlayers(i)->RecalcScore();
    team->RecalcPoints();
    team->RecalcTotals();
    TCNTeam* opponents = Opponents();
    if (opponents->PlayersCount() > 0) {
        for (int i = 0; i < opponents->PlayersCount(); ++i)
            opponents->GetPlayers(i)->RecalcScore();
        opponents->RecalcPoints();
        opponents->RecalcTotals();
    }
}

void TCNGame::StopClockOnFoul() {
    if (AutoStopTimeOnFouls())
        SetTimer_active(false);
}

// Skipped while refreshes are suspended, and when the view has gone.
void TCNGame::RefreshScoreboard() {
    if (RefreshSuspended())
        return;
    if (ICNScoreboardView* view = FFrameTabellone.Get())
        view->Assign(this);
}

// Every player of both teams is refreshed with every mode.
void TCNGame::RefreshPlayerFrames() {
    for (const TCNTeam* team : {Team(), Opponents()})
        for (int i = 0; i < team->PlayersCount(); ++i)
            team->GetPlayers(i)->RefreshFrames(AllRefreshModes());
}

namespace {

// The few Ids (event types, quarters) that every event's text looks up: sorted
// once and searched by halves, cheaper than hashing each event's Id. The first
// value added under an Id is the one found.
template <class T> class TIdTable {
public:
    void Add(const QString& id, T value) { FItems.push_back({id, std::move(value)}); }
    // The stable sort keeps equal Ids in the order they were added, and unique keeps the first of
    // each run, so the first value added under an Id is the one found.
    void Seal() {
        const auto byId = [](const TItem& a, const TItem& b) { return a.Id < b.Id; };
        std::stable_sort(FItems.begin(), FItems.end(), byId);
        FItems.erase(std::unique(FItems.begin(), FItems.end(),
                                 [](const TItem& a, const TItem& b) { return a.Id == b.Id; }),
                     FItems.end());
    }
    // Binary search by Id; null when the Id is absent.
    const T* Find(QStringView id) const {
        const auto at = std::lower_bound(FItems.begin(), FItems.end(), id,
                                         [](const TItem& a, QStringView b) { return a.Id < b; });
        return at != FItems.end() && at->Id == id ? &at->Value : nullptr;
    }

private:
    struct TItem {
        QString Id;
        T Value;
    };
    std::vector<TItem> FItems;
};

} // namespace

// Writes every derived value before a save: the game's texts, each quarter's partials, the event
// texts, and then both teams. The teams get an Id index of the events, so the shots find their
// events without linear searches.
void TCNGame::RecalcDerivedValues() {
    DateTimeStr();
    IdFileName();
    ShootingMapType();
    for (int i = 0; i < QuartersCount(); ++i)
        GetQuarters(i)->RecalcPartialPoints();
    // Events first: the shots take their texts from them, found by Id once.
    // Types and quarters are looked up once each, the first of an Id winning
    // as in the lookups an event makes on its own.
    TIdTable<QString> typeTexts;
    QString inputs;
    // The value "ab" adds the characters 2 and 0, then "a" and "b"; the high half carries lengths
    // past 65535.
    const auto addInput = [&inputs](const QString& value) {
        // Each value with its length before it: two different lists never read alike.
        inputs += QChar(char16_t(value.size() & 0xFFFF));
        inputs += QChar(char16_t(value.size() >> 16));
        inputs += value;
    };
    for (int i = 0; i < EventTypeCount(); ++i) {
        const TCNEventType* type = GetEventType(i);
        const QString id = type->Id();
        const QString description = type->GetDescription();
        addInput(id);
        addInput(description);
        typeTexts.Add(id, description);
    }
    // The bar separates the types' inputs from the quarters'.
    inputs += QChar(u'|');
    typeTexts.Seal();
    TIdTable<const TCNQuarter*> quarters;
    for (int i = 0; i < QuartersCount(); ++i) {
        const TCNQuarter* quarter = GetQuarters(i);
        addInput(quarter->Id());
        addInput(quarter->GetDescription());
        quarters.Add(quarter->Id(), quarter);
    }
    quarters.Seal();
    // With the same types and quarters, an event whose values have not changed
    // since its text was worked out keeps it: an auto-save after one new event
    // works out one text, not thousands.
    const bool allEvents = inputs != FEventTextInputs;
    // Built in one buffer and compared in place: most texts stand as they were.
    TCNEvent::TTextBuffer text;
    for (int i = 0; i < EventsCount(); ++i) {
        TCNEvent* event = GetEvents(i);
        // Unless a type or quarter changed, only events whose text is stale are rebuilt.
        if (!allEvents && event->TextCurrent())
            continue;
        const QString* type = typeTexts.Find(event->IdTipo());
        if (!type) {
            event->SetTextCurrent(false);
            continue; // a type the game no longer lists: the stored text stays
        }
        text.clear();
        Put(text, *type);
        Put(text, u" - ");
        const TCNQuarter* const* quarter = quarters.Find(event->IdGameTime());
        event->AppendTempo(text, quarter ? *quarter : nullptr);
        const QStringView built(text.constData(), text.size());
        // Compared with the stored text rather than GetDescription, which would rebuild it, and
        // written only when different.
        if (built != event->TQVInstantObject::GetDescription()) {
            try {
                event->SetDescription(built.toString());
            } catch (const Exception&) {
                event->SetTextCurrent(false);
                continue; // a text the attribute refuses: the stored one stays
            }
        }
        // A time before the start reads through the user's time format: always redone.
        event->SetTextCurrent(event->EventTime() >= 0);
    }
    // Kept for the next call, which compares it to tell whether types or quarters changed.
    FEventTextInputs = inputs;
    const TCNEventsById events(*this);
    Team()->RecalcDerivedValues(&events);
    Opponents()->RecalcDerivedValues(&events);
}

// Collects every missing or zero setting, and an available-player count below the players on
// court, each tied to the game; nothing is thrown.
void TCNGame::CheckValues(TStringList& errorList) {
    const auto add = [&](const QString& text) { errorList.AddObject(text, this); };
    if (IsBlank(Season()))
        add(Format(ERR_FIELD_REQUIRED(), {STR_STAGIONE()}));
    if (IsBlank(Competition()))
        add(Format(ERR_FIELD_REQUIRED(), {STR_CAMPIONATO()}));
    if (IsBlank(Turn()))
        add(Format(ERR_FIELD_REQUIRED(), {STR_GIORNATA()}));
    if (IsBlank(Place()))
        add(Format(ERR_FIELD_REQUIRED(), {STR_LUOGO()}));
    // A date-time of 0 counts as not set.
    if (Date_Time() == 0)
        add(Format(ERR_FIELD_REQUIRED(), {STR_DATA_ORA()}));
    if (Regular_quarter_count() <= 0)
        add(Format(ERR_FIELD_ZERO(), {STR_NUM_QUARTI_REG()}));
    if (Num_Players_Available() <= 0)
        add(Format(ERR_FIELD_ZERO(), {STR_NUM_GIOC()}));
    if (Num_Players() <= 0)
        add(Format(ERR_FIELD_ZERO(), {STR_NUM_GIOC_DISP()}));
    if (Regular_Quarter_Duration() <= 0)
        add(Format(ERR_FIELD_ZERO(), {STR_DUR_TEMPO_REG()}));
    if (Extratime_Duration() <= 0)
        add(Format(ERR_FIELD_ZERO(), {STR_DUR_TEMPO_SUPPL()}));
    if (Num_Players_Available() < Num_Players())
        add(Format(ERR_FIELD_GREATHER_ANOTHER(), {STR_NUM_GIOC_DISP(), STR_NUM_GIOC()}));
}

namespace {

// Asks a roster warning; only Yes goes on, No cancels the caller's action silently.
void AskToGoOn(const QString& text) {
    const QString question = text + QLatin1Char(' ') + CONFERMA_PROSECUZIONE();
    if (ShowMessageDlg(question, mtWarning, {mbYes, mbNo}) != mrYes)
        Abort();
}

} // namespace

// Errors from the player check stop here, with the message and page set. Warnings and a player
// count other than Num_Players_Available are asked about only when not silent, and answering No
// aborts the caller.
bool TCNGame::CheckRoster(TCNTeam* team, TContext page, QString& message, TContext& context,
                          bool silent) {
    TStringList warnings;
    TStringList* errors = GetErrorList();
    team->CheckPlayers(*errors, warnings);
    if (errors->Count() > 0) {
        message = Format(ERR_DATI_GIOCATORI(), {errors->Text()});
        context = page;
        return false;
    }
    if (silent)
        return true;
    if (warnings.Count() > 0)
        AskToGoOn(Format(ERR_DATI_GIOCATORI(), {warnings.Text()}));
    const int players = team->PlayersCount();
    if (players != Num_Players_Available()) {
        context = page;
        AskToGoOn(
            Format(players > Num_Players_Available() ? ERR_NUM_PLUS_DISP() : ERR_NUM_INF_DISP(),
                   {players, team->GetDescription(), Num_Players_Available()}));
    }
    return true;
}

// Stops at the first group with errors: game settings, own team, own roster, opponents' team, then
// the opponents' roster only with DoubleTeam. Last, the two teams' name, jersey colour and label
// must differ. message stays empty only when all pass; context names the editor page to show.
void TCNGame::CheckGameReady(QString& message, TContext& context, bool silent) {
    message.clear();
    TStringList* errors = GetErrorList();
    errors->Clear();
    CheckValues(*errors);
    if (errors->Count() > 0) {
        message = Format(ERR_DATI_PARTITA(), {errors->Text()});
        context = cxGame;
        return;
    }
    Team()->CheckValues(*errors);
    if (errors->Count() > 0) {
        message = Format(ERR_DATI_SQUADRA(), {errors->Text()});
        context = cxOwnTeam;
        return;
    }
    if (!CheckRoster(Team(), cxOwnPlayers, message, context, silent))
        return;
    Opponents()->CheckValues(*errors);
    if (errors->Count() > 0) {
        message = Format(ERR_DATI_AVVERSARIO(), {errors->Text()});
        context = cxOpponent;
        return;
    }
    if (DoubleTeam() && !CheckRoster(Opponents(), cxOppPlayers, message, context, silent))
        return;
    const TCNTeam* own = Team();
    const TCNTeam* other = Opponents();
    if (SameText(own->GetDescription(), other->GetDescription()))
        errors->Add(NOMI_INCOMPATIBILI());
    if (own->Jersey_Color() == other->Jersey_Color())
        errors->Add(COLORI_MAGLIE_INCOMPATIBILI());
    if (SameText(own->Lable(), other->Lable()))
        errors->Add(SIGLE_INCOMPATIBILI());
    if (errors->Count() > 0) {
        message = Format(ERR_DATI_SQUADRE(), {errors->Text()});
        context = cxOpponent;
    }
}

// The clock is turned off before the teams are reset. Events are cleared afterwards, so a timer
// event that SetTimer_active records here goes too.
void TCNGame::ResetGame() {
    // Refused before anything is cleared when the first quarter cannot be made.
    const int minutes = QuarterLengthAt(0);
    SetTimer_active(false);
    Opponents()->ResetTeam();
    Team()->ResetTeam();
    ClearQuarters();
    AppendQuarter(minutes, false);
    SetStatusEnum(spDaSvolgere);
    ClearEvents();
    CreateEventTypes();
    CreateShootTypes();
}

// Texts first, then BeforeStore and the XML write.
void TCNGame::SaveToFile(const QString& fileName) {
    RecalcDerivedValues();
    BeforeStore();
    TQVInstantObject::SaveToFile(fileName);
}

// The binary save skips BeforeStore and marks the game unchanged once written.
void TCNGame::SaveToBinaryFile(const QString& fileName) {
    RecalcDerivedValues();
    TQVInstantObject::SaveToBinaryFile(fileName);
    Unchanged();
}

// The file is read in full with shared access. A repaired text, non-empty only when a second
// declaration was cut away, is written back atomically.
void TCNGame::LoadFromFile(const QString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    const QByteArray repaired = LoadGameBytes(file.ReadBytes(-1), TInstantStreamFormat::sfXML);
    if (repaired.isEmpty())
        return;
    // The file is rewritten only once the repaired text has loaded.
    try {
        WriteFileAtomic(fileName, repaired);
    } catch (const Exception&) {
        // The game is loaded; the next save writes the file whole.
    }
}

void TCNGame::LoadFromBytes(const QByteArray& bytes, TInstantStreamFormat format) {
    LoadGameBytes(bytes, format);
}

// Formats other than XML load as they are. XML is retried once after dropping everything before a
// second declaration. Returns the repaired bytes, empty when no repair was needed.
QByteArray TCNGame::LoadGameBytes(const QByteArray& bytes, TInstantStreamFormat format) {
    if (format != TInstantStreamFormat::sfXML) {
        TQVInstantObject::LoadFromBytes(bytes, format);
        AfterLoad(false);
        return QByteArray();
    }
    QByteArray repaired;
    try {
        TQVInstantObject::LoadFromBytes(bytes, format);
    } catch (const EClassNotFound&) {
        // A file holding the XML declaration twice: drop everything before the
        // second one, in memory, and try once more.
        static const QString declaration =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        const QString text = QString::fromUtf8(bytes);
        const qsizetype first = text.indexOf(declaration);
        // 38 is the length of the declaration string, so the second search starts just past the
        // first one.
        const qsizetype second = first < 0 ? -1 : text.indexOf(declaration, first + 38);
        // Without a second declaration the original exception is rethrown.
        if (second < 0)
            throw;
        repaired = text.mid(second).toUtf8();
        TQVInstantObject::LoadFromBytes(repaired, format);
    }
    AfterLoad(true);
    return repaired;
}

// Recomputes the date text, and for XML each quarter's partials, then marks the game unchanged so
// that loading does not count as an edit.
void TCNGame::AfterLoad(bool fromXML) {
    DateTimeStr();
    if (fromXML)
        for (int i = 0; i < QuartersCount(); ++i)
            GetQuarters(i)->RecalcPartialPoints();
    Unchanged();
}

// Whole seconds, truncated, with minutes not wrapped at 60: 754.6 s give "12:34", 4500 s give
// "75:00" and a negative time gives "00:00".
QString PlayedTimeStr(TDateTime value) {
    const qint64 seconds = std::max<qint64>(0, ToMSecs(value)) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
