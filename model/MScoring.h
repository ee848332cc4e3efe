#pragma once

// The data model of a recorded game: the game with its two teams and their
// players, quarters, events, shot maps, evaluation rules and settings. Every
// object is created with the fake connector and reaches the disk only as an
// object-stream file (.cngame, .cnteam, .cnscore).
//
// The rules of the statistics live in the property setters, so that the event
// agents, the game editor and the resets all get the same behaviour.

#include "model/CNFakeConnector.h"
#include "model/CNTypes.h"
#include "model/CNViews.h"
#include "model/QVInstantPersistence.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QVarLengthArray>

#include <array>

class TCNGame;
class TCNTeam;
class TCNPlayer;
class TCNQuarter;
class TCNEvent;
class TCNEventType;
class TCNShootType;
class TCNShoot;
class TCNShootingMap;
class TCNIdSequence;
class TCNProperty;
class TCNScoring;
class TCNTimeOut;
class TCNFoul;
class TCNTeamReb;

// A game's events by Id, the first event of an Id winning as in a lookup by Id.
// The Ids the game hands out are decimal numbers: those are kept by value,
// which hashes far faster than text; any other Id is kept by its text.
class TCNEventsById {
public:
    explicit TCNEventsById(const TCNGame& game);
    TCNEvent* Find(const QString& id) const;

private:
    QHash<qint32, TCNEvent*> FByNumber;
    QHash<QString, TCNEvent*> FByText;
};

// Registers the sixteen classes (once); every Create below does it first.
void RegisterMScoringClasses();

// A new object of a model class, made with the fake connector; the caller
// holds the one reference.
template <class T> TInstantRef<T> CreateCNObject() {
    // Found once: classes are never unregistered.
    static const TInstantClassMetadata* const cls = [] {
        RegisterMScoringClasses();
        return GetInstantClass(T::ModelClassName());
    }();
    return TInstantRef<T>::Adopt(
        CreateInstantObject<T>(*cls, T::ModelClassName(), GetCNFakeConnector()));
}

// ---------------------------------------------------------------------------

// Base of the typed items whose description is recomputed when read.
class TCNObject : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNObject"); }
    QString GetDescription() const override;
    virtual void RicalcolaDescription() {}
    TInstantObject* Clone(TInstantConnector* connector) const override;

protected:
    // Stores a description worked out from other values: reading it is no
    // change to the game (every save works it out again and writes it).
    void SetDerivedDescription(const QString& value);
};

class TCNEventType : public TCNObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNEventType"); }
    int Category() const;
    void SetCategory(int value);
    void AfterCreateAttributes() override;

private:
    TInstantInteger* FCategory = nullptr;
};

class TCNShootType : public TCNObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNShootType"); }
};

class TCNProperty : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNProperty"); }
    QString PropName() const;
    void SetPropName(const QString& value);
    QString PropType() const;
    void SetPropType(const QString& value);
    QString PropValue() const;
    void SetPropValue(const QString& value);
};

class TCNEvent : public TCNObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNEvent"); }
    void AfterCreateAttributes() override;
    void RicalcolaDescription() override;
    // Thousands per game, nearly all as recorded: saves write them again as kept.
    bool KeepsWrittenXML() const override { return true; }

    QString IdTipo() const { return FIdTipo->Value(); }
    void SetIdTipo(const QString& value) { FIdTipo->SetValue(value); }
    int EventTime() const { return FEventTime->Value(); }
    void SetEventTime(int value) { FEventTime->SetValue(value); }
    TDateTime EventDateTime() const { return FEventDateTime->Value(); }
    void SetEventDateTime(TDateTime value) { FEventDateTime->SetValue(value); }
    QString IdPlayer() const { return FIdPlayer->Value(); }
    void SetIdPlayer(const QString& value) { FIdPlayer->SetValue(value); }
    QString IdGameTime() const { return FIdGameTime->Value(); }
    void SetIdGameTime(const QString& value) { FIdGameTime->SetValue(value); }
    QString IdTeamPlayer() const { return FIdTeamPlayer->Value(); }
    void SetIdTeamPlayer(const QString& value) { FIdTeamPlayer->SetValue(value); }

    int EventPropertyCount() const { return FEventProperty->Count(); }
    TCNProperty* GetEventProperty(int index) const;
    void SetEventProperty(int index, TCNProperty* value);
    // Takes over the caller's reference.
    int AddProperty(TCNProperty* property);
    static int AddStrProperty(TCNEvent* event, const QString& name, const QString& value);
    static int AddIntProperty(TCNEvent* event, const QString& name, int value);
    static int AddBoolProperty(TCNEvent* event, const QString& name, bool value);
    // The value of the first property of that name; "" when none.
    QString PropertyValue(const QString& name) const;

    TCNGame* Partita() const;
    TCNQuarter* TempoDiGioco() const;
    // Raises "Internal Error: Event type %s not found." when missing.
    TCNEventType* Tipo() const;
    TCNTeam* TeamPlayer() const;
    TCNPlayer* Player() const;
    TDateTime Timer() const;
    QString TempoAsString() const;
    // The same text appended to Out, with the event's quarter already found (nil: none).
    using TTextBuffer = QVarLengthArray<char16_t, 128>;
    void AppendTempo(TTextBuffer& out, const TCNQuarter* quarter) const;
    QString TimerAsString() const;
    QString TipoEventoAsString() const;
    QString TeamAsString() const;
    QString PlayerAsString() const;

    // Whether the description was worked out by the game's save and none of the
    // event's own values has changed since (the game watches types and quarters).
    bool TextCurrent() const { return FTextCurrent; }
    void SetTextCurrent(bool value) { FTextCurrent = value; }
    void AttributeChanged(TInstantAttribute* attribute) override;

private:
    bool FTextCurrent = false;
    TInstantString* FIdTipo = nullptr;
    TInstantInteger* FEventTime = nullptr;
    TInstantDateTime* FEventDateTime = nullptr;
    TInstantString* FIdPlayer = nullptr;
    TInstantParts* FEventProperty = nullptr;
    TInstantString* FIdGameTime = nullptr;
    TInstantString* FIdTeamPlayer = nullptr;
};

class TCNShoot : public TCNObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNShoot"); }
    void AfterCreateAttributes() override;
    void RicalcolaDescription() override;
    bool KeepsWrittenXML() const override { return true; }

    QString IdTipo() const { return FIdTipo->Value(); }
    void SetIdTipo(const QString& value) { FIdTipo->SetValue(value); }
    int CoordX() const { return FCoordX->Value(); }
    void SetCoordX(int value) { FCoordX->SetValue(value); }
    int CoordY() const { return FCoordY->Value(); }
    void SetCoordY(int value) { FCoordY->SetValue(value); }
    bool Made() const { return FMade->Value(); }
    void SetMade(bool value) { FMade->SetValue(value); }
    QString IdEvent() const { return FIdEvent->Value(); }
    void SetIdEvent(const QString& value) { FIdEvent->SetValue(value); }
    int PointsNumber() const { return FPointsNumber->Value(); }
    void SetPointsNumber(int value) { FPointsNumber->SetValue(value); }
    QPoint Coords() const { return QPoint(CoordX(), CoordY()); }
    void SetCoords(const QPoint& value);

    TCNShootingMap* ShootingMap() const;
    TCNEvent* Evento() const;
    TCNShootType* Tipo() const;

    // Between the stored 0..10000 square and a picture rectangle at (0, 0).
    static QPoint NormalizedToRect(const QPoint& point, const QRect& rect);
    static QPoint RectToNormalized(const QPoint& point, const QRect& rect);

private:
    TInstantString* FIdTipo = nullptr;
    TInstantInteger* FCoordX = nullptr;
    TInstantInteger* FCoordY = nullptr;
    TInstantBoolean* FMade = nullptr;
    TInstantString* FIdEvent = nullptr;
    TInstantInteger* FPointsNumber = nullptr;
};

class TCNShootingMap : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNShootingMap"); }
    void AfterCreateAttributes() override;
    int TiriCount() const { return FTiri->Count(); }
    TCNShoot* GetTiri(int index) const;
    void SetTiri(int index, TCNShoot* value);
    // Takes over the caller's reference.
    int AddShot(TCNShoot* shot);
    void ClearShots();
    void DeleteShot(int index);
    // Deletes the last shot whose event is of that type; false when none.
    bool RemoveLastShotOfType(const QString& eventTypeId);
    TCNPlayer* Player() const;

private:
    TInstantParts* FTiri = nullptr;
};

class TCNIdSequence : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNIdSequence"); }
    void AfterCreateAttributes() override;
    int NextId() const { return FNextId->Value(); }
    void SetNextId(int value) { FNextId->SetValue(value); }
    // The next Id, after 2147483647 continuing at 1.
    int NextValue();
    QString NextIdText();

private:
    TInstantInteger* FNextId = nullptr;
};

// A time-out, team foul or team rebound: stamped with the quarter and its clock.
class TCNTimedItem : public TQVInstantObject {
public:
    void AfterCreateAttributes() override;
    TInstantObject* Clone(TInstantConnector* connector) const override;
    int Quarter_Num() const { return FQuarter_Num->Value(); }
    void SetQuarter_Num(int value) { FQuarter_Num->SetValue(value); }
    TDateTime Timer() const { return FTimer->Value(); }
    void SetTimer(TDateTime value) { FTimer->SetValue(value); }
    QString TimerStr() const;

private:
    TInstantInteger* FQuarter_Num = nullptr;
    TInstantDateTime* FTimer = nullptr;
};

class TCNTimeOut : public TCNTimedItem {
public:
    static QString ModelClassName() { return QStringLiteral("TCNTimeOut"); }
};

class TCNFoul : public TCNTimedItem {
public:
    static QString ModelClassName() { return QStringLiteral("TCNFoul"); }
};

class TCNTeamReb : public TCNTimedItem {
public:
    static QString ModelClassName() { return QStringLiteral("TCNTeamReb"); }
};

class TCNQuarter : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNQuarter"); }
    void AfterCreateAttributes() override;
    TInstantObject* Clone(TInstantConnector* connector) const override;

    int Durata_minuti() const { return FDurata_minuti->Value(); }
    void SetDurata_minuti(int value) { FDurata_minuti->SetValue(value); }
    int Opponents_Fouls() const { return FOpponents_Fouls->Value(); }
    void SetOpponents_Fouls(int value);
    int Team_Fouls() const { return FTeam_Fouls->Value(); }
    void SetTeam_Fouls(int value);
    int Opponents_TeamRebs() const { return FOpponents_TeamRebs->Value(); }
    void SetOpponents_TeamRebs(int value);
    int Team_TeamRebs() const { return FTeam_TeamRebs->Value(); }
    void SetTeam_TeamRebs(int value);
    int Number() const { return FNumber->Value(); }
    void SetNumber(int value);
    int Opponents_Points() const { return FOpponents_Points->Value(); }
    void SetOpponents_Points(int value);
    int TeamPoints() const { return FTeamPoints->Value(); }
    void SetTeamPoints(int value);
    int Opponents_Partial_Points() const { return FOpponents_Partial_Points->Value(); }
    int Team_Partial_Points() const { return FTeam_Partial_Points->Value(); }
    QString TextTeamPoints() const { return FTextTeamPoints->Value(); }
    QString TextOpponents_Points() const { return FTextOpponents_Points->Value(); }
    bool Extratime() const { return FExtratime->Value(); }
    void SetExtratime(bool value) { FExtratime->SetValue(value); }
    TDateTime Timer() const { return FTimer->Value(); }
    // A value above the quarter's length is stored as the length.
    void SetTimer(TDateTime value);

    TCNGame* Partita() const;
    int DurataInSecondi() const { return Durata_minuti() * 60; }
    int TempoMancanteInSecondi() const;
    int TempoTrascorsoInSecondi() const { return DurataInSecondi() - TempoMancanteInSecondi(); }
    bool IsNotStarted() const;
    void RecalcPartialPoints();
    // Sets the event's IdGameTime and adds it to the game; takes over the reference.
    int AddEvent(TCNEvent* event);
    // The full length as a clock value.
    TDateTime DurationAsTime() const;

private:
    TInstantInteger* FDurata_minuti = nullptr;
    TInstantInteger* FOpponents_Fouls = nullptr;
    TInstantInteger* FTeam_Fouls = nullptr;
    TInstantInteger* FOpponents_TeamRebs = nullptr;
    TInstantInteger* FTeam_TeamRebs = nullptr;
    TInstantInteger* FNumber = nullptr;
    TInstantInteger* FOpponents_Points = nullptr;
    TInstantInteger* FTeamPoints = nullptr;
    TInstantInteger* FOpponents_Partial_Points = nullptr;
    TInstantInteger* FTeam_Partial_Points = nullptr;
    TInstantString* FTextTeamPoints = nullptr;
    TInstantString* FTextOpponents_Points = nullptr;
    TInstantBoolean* FExtratime = nullptr;
    TInstantDateTime* FTimer = nullptr;
};

class TCNScoring : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNScoring"); }
    void AfterCreateAttributes() override;
    void AfterCreate() override;
    int Weight(TStatCode code) const { return FWeights[std::size_t(code)]->Value(); }
    void SetWeight(TStatCode code, int value) { FWeights[std::size_t(code)]->SetValue(value); }
    QString NomeFile() const { return FNomeFile->Value(); }
    void SetNomeFile(const QString& value) { FNomeFile->SetValue(value); }
    void SaveToFile(const QString& fileName) override;

private:
    std::array<TInstantInteger*, StatCodeCount> FWeights{};
    TInstantString* FNomeFile = nullptr;
};

class TCNPlayer : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNPlayer"); }
    ~TCNPlayer() override;
    void AfterCreateAttributes() override;
    void AfterCreate() override;
    TInstantObject* Clone(TInstantConnector* connector) const override;
    void CheckValues(TStringList& errorList) override;
    bool GetIdEditable() const override { return true; }

    TCNShootingMap* ShootingMap() const;
    int Height() const { return FHeight->Value(); }
    void SetHeight(int value) { FHeight->SetValue(value); }
    QString PlayerSurname() const { return FPlayerSurname->Value(); }
    void SetPlayerSurname(const QString& value);
    QString Picture() const { return FPicture->Value(); }
    void SetPicture(const QString& value);
    QString PictureNoImage() const;
    QString PlayerName() const { return FPlayerName->Value(); }
    void SetPlayerName(const QString& value);
    int Number() const { return FNumber->Value(); }
    void SetNumber(int value);
    QString PlayerNickname() const { return FPlayerNickname->Value(); }
    void SetPlayerNickname(const QString& value);
    QString Position() const { return FPosition->Value(); }
    void SetPosition(const QString& value) { FPosition->SetValue(value); }
    int Score() const { return FScore->Value(); }
    void SetScore(int value) { FScore->SetValue(value); }
    int Status() const { return FStatus->Value(); }
    void SetStatus(int value);
    TStatusPlayer StatusEnum() const { return TStatusPlayer(Status()); }
    void SetStatusEnum(TStatusPlayer value) { SetStatus(int(value)); }
    QString StatusStr() const { return StatusPlayerDescription(Status()); }
    TDateTime Played_Time() const { return FPlayed_Time->Value(); }
    void SetPlayed_Time(TDateTime value);
    QString TimeStr() const;
    bool SF() const { return FSF->Value(); }
    void SetSF(bool value) { FSF->SetValue(value); }
    double Weight() const { return FWeight->Value(); }
    void SetWeight(double value) { FWeight->SetValue(value); }
    TDateTime BirthDate() const { return FBirthDate->Value(); }
    void SetBirthDate(TDateTime value) { FBirthDate->SetValue(value); }
    QString Sex() const { return FSex->Value(); }
    void SetSex(const QString& value);

    // The sixteen counters; the setters apply the statistic rules.
    int Counter(TStatCode code) const { return FCounters[std::size_t(code)]->Value(); }
    void SetCounter(TStatCode code, int value);
    TInstantInteger* CounterAttribute(TStatCode code) const { return FCounters[std::size_t(code)]; }

    // Derived values, stored back into their attributes when read.
    int Total_Points() const;
    int Total_Rebounds() const;
    int TOT_T(int kind) const; // kind 1..3
    double PERC_T(int kind) const;
    QString PER_T(int kind) const;

    TCNTeam* Team() const;
    TCNGame* GetGame() const;
    bool IsAvailable() const;
    bool IsOnCourt() const { return Status() == sgInCampo; }
    int GetTotalFouls() const { return Counter(scKO_PF) + Counter(scKO_TF); }
    bool CanRecordEvents() const;
    QString GetNoImageFileName() const;
    QString GetNoImagePath() const;
    // Raises ERR_ID_ALREADY_EXIST when another player of the team has this Id.
    // A player not in a team yet (one being inserted) is checked against roster.
    void CheckUniqueId(const TCNTeam* roster = nullptr) const;
    static QString StatusName(int status) { return StatusPlayerName(status); }

    void RecalcScore();
    void RecalcTeamPoints();
    void CheckStatusByFouls();

    // The views registered on the player; freed with the player.
    QObject* FrameInCampo() const { return FFrameInCampo.Object(); }
    void SetFrameInCampo(QObject* frame) { FFrameInCampo.Set(frame); }
    QObject* FrameInBench() const { return FFrameInBench.Object(); }
    void SetFrameInBench(QObject* frame) { FFrameInBench.Set(frame); }
    bool DisableUpdate() const { return FDisableUpdate; }
    void SetDisableUpdate(bool value) { FDisableUpdate = value; }
    void RefreshCourtFrame(TRefreshModes modes);
    void RefreshBenchFrame();
    void RefreshFrames(TRefreshModes modes);
    void UpdateFramesVisibility();

    // Clears the player's record: counters, score, time and shots; back on the bench.
    void Reset();

    // Recomputes every derived value stored back into an attribute; events,
    // when given, are the game's events by Id.
    void RecalcDerivedValues(const TCNEventsById* events = nullptr);

private:
    TInstantPart* FShootingMap = nullptr;
    TInstantInteger* FHeight = nullptr;
    TInstantString* FPlayerSurname = nullptr;
    TInstantString* FPicture = nullptr;
    TInstantString* FPictureNoImage = nullptr;
    TInstantString* FPlayerName = nullptr;
    TInstantInteger* FNumber = nullptr;
    std::array<TInstantInteger*, StatCodeCount> FCounters{};
    std::array<TInstantString*, 3> FPER{};
    TInstantInteger* FTotal_Points = nullptr;
    TInstantInteger* FTotal_Rebounds = nullptr;
    TInstantString* FPosition = nullptr;
    TInstantInteger* FScore = nullptr;
    TInstantString* FPlayerNickname = nullptr;
    TInstantInteger* FStatus = nullptr;
    TInstantString* FTimeStr = nullptr;
    TInstantTime* FPlayed_Time = nullptr;
    std::array<TInstantInteger*, 3> FTOT{};
    TInstantBoolean* FSF = nullptr;
    TInstantFloat* FWeight = nullptr;
    TInstantDateTime* FBirthDate = nullptr;
    TInstantString* FSex = nullptr;

    TCNViewRef<ICNCourtFrameView> FFrameInCampo;
    TCNViewRef<ICNBenchRowView> FFrameInBench;
    bool FDisableUpdate = false;

    void RebuildDescription();
    void SetFoulCounter(TStatCode code, int value);
    void SetFoulsDrawn(int value);
};

// The regular quarters the game sheet's score row gives a column each.
inline constexpr int ScoreQuarterColumns = 4;

class TCNTeam : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNTeam"); }
    void AfterCreateAttributes() override;
    TInstantObject* Clone(TInstantConnector* connector) const override;
    void CheckValues(TStringList& errorList) override;
    void GetLookupValues(const QString& attributeName, TStringList& values) const override;
    void GetLookupDescriptions(const QString& attributeName,
                               TStringList& descriptions) const override;
    void SaveToFile(const QString& fileName) override;

    int PlayersCount() const { return FPlayers->Count(); }
    TCNPlayer* GetPlayers(int index) const;
    void SetPlayers(int index, TCNPlayer* value);
    // Takes over the caller's reference.
    int AddPlayer(TCNPlayer* player);
    void DeletePlayer(int index);
    TCNPlayer* FindPlayer(const QString& id) const;
    QString Team_manager() const { return FTeam_manager->Value(); }
    void SetTeam_manager(const QString& value) { FTeam_manager->SetValue(value); }
    QString Coach() const { return FCoach->Value(); }
    void SetCoach(const QString& value) { FCoach->SetValue(value); }
    QString CAvg_T(int kind) const { return FCAvg[std::size_t(kind - 1)]->Value(); }
    int Jersey_Color() const { return FJersey_Color->Value(); }
    void SetJersey_Color(int value) { FJersey_Color->SetValue(value); }
    int Number_Color() const { return FNumber_Color->Value(); }
    void SetNumber_Color(int value) { FNumber_Color->SetValue(value); }
    int Counter(TStatCode code) const { return FCounters[std::size_t(code)]->Value(); }
    QString Logo() const { return FLogo->Value(); }
    void SetLogo(const QString& value) { FLogo->SetValue(value); }
    // The working folder followed by the logo's file name.
    QString LogoFullPath() const;
    void SetLogoFullPath(const QString& value) { FLogoFullPath->SetValue(value); }
    int Points() const { return FPoints->Value(); }
    void SetPoints(int value);
    int Total_Rebounds() const { return FTotal_Rebounds->Value(); }
    int Score() const { return FScore->Value(); }
    QString Background() const { return FBackground->Value(); }
    void SetBackground(const QString& value) { FBackground->SetValue(value); }
    QString Lable() const { return FLable->Value(); }
    void SetLable(const QString& value);
    QString TimeStr() const;
    TDateTime Played_Time() const { return FPlayed_Time->Value(); }
    int Tot_Fouls() const { return FTot_Fouls->Value(); }
    void SetTot_Fouls(int value);
    int Tot_TeamRebs() const { return FTot_TeamRebs->Value(); }
    void SetTot_TeamRebs(int value);
    QString IdFileName() const;
    QString Sex() const { return FSex->Value(); }
    void SetSex(const QString& value);
    int TOT_T(int kind) const { return FTOT[std::size_t(kind - 1)]->Value(); }
    void SetTOT_T(int kind, int value) { FTOT[std::size_t(kind - 1)]->SetValue(value); }

    int TimeOutCount() const { return FTimeOuts->Count(); }
    TCNTimeOut* GeTCNTimeOuts(int index) const;
    void SeTCNTimeOuts(int index, TCNTimeOut* value);
    int FoulsCount() const { return FFouls->Count(); }
    TCNFoul* GeTCNFouls(int index) const;
    void SeTCNFouls(int index, TCNFoul* value);
    int TeamRebsCount() const { return FTeamRebs->Count(); }
    TCNTeamReb* GeTCNTeamRebs(int index) const;
    void SeTCNTeamRebs(int index, TCNTeamReb* value);
    // Append a new object; each returns the new index.
    int AddTimeOut();
    int AddFoul();
    int AddTeamReb();
    // Stamped with the current quarter and its clock; a team rebound also
    // counts in Tot_TeamRebs. Each returns the new index.
    int AddTimeOutNow();
    int AddFoulNow();
    int AddTeamRebNow();
    void ClearTimeOuts();
    void ClearFouls();
    void ClearTeamRebs();
    void RemoveTimeOut(TCNTimeOut* item);
    void RemoveFoul(TCNFoul* item);
    void RemoveTeamReb(TCNTeamReb* item);

    TCNGame* Game() const;
    bool IsOwnTeam() const;
    // The game sheet's score row: Quarter1_Points..Quarter4_Points, then
    // Overtime_Points (TCNGame::RecalcScoreColumns); empty where the game has none.
    QString ScoreColumn(int index) const { return FScoreColumns[std::size_t(index)]->Value(); }
    QString GetNextPlayerId() const;
    int GetMaxAttempts() const;
    static int ComparePlayersByNumber(const TCNPlayer* a, const TCNPlayer* b);
    bool UsesShootingMap() const;
    void RecalcPoints();
    void RecalcTotals();
    // Recomputes every derived value stored back into an attribute.
    void RecalcDerivedValues(const TCNEventsById* events = nullptr);

    // Compares every pair of players: same Id or name are errors, same jersey
    // number a warning.
    void CheckPlayers(TStringList& errors, TStringList& warnings) const;
    // Clears the record of every player, the time-outs, team fouls and rebounds.
    void ResetTeam();

private:
    TInstantParts* FPlayers = nullptr;
    TInstantString* FTeam_manager = nullptr;
    TInstantString* FCoach = nullptr;
    std::array<TInstantString*, 3> FCAvg{};
    TInstantInteger* FJersey_Color = nullptr;
    TInstantInteger* FNumber_Color = nullptr;
    std::array<TInstantInteger*, StatCodeCount> FCounters{};
    TInstantString* FLogo = nullptr;
    TInstantString* FLogoFullPath = nullptr;
    TInstantInteger* FPoints = nullptr;
    TInstantInteger* FTotal_Rebounds = nullptr;
    TInstantInteger* FScore = nullptr;
    TInstantString* FBackground = nullptr;
    TInstantString* FLable = nullptr;
    TInstantString* FTimeStr = nullptr;
    TInstantTime* FPlayed_Time = nullptr;
    TInstantParts* FTimeOuts = nullptr;
    TInstantParts* FFouls = nullptr;
    TInstantParts* FTeamRebs = nullptr;
    TInstantInteger* FTot_Fouls = nullptr;
    TInstantInteger* FTot_TeamRebs = nullptr;
    TInstantString* FIdFileName = nullptr;
    TInstantString* FSex = nullptr;
    std::array<TInstantInteger*, 3> FTOT{};
    std::array<TInstantString*, ScoreQuarterColumns + 1> FScoreColumns{};
    friend class TCNGame;

    void AddQuarterCount(bool fouls, int delta);
    void StampNow(TCNTimedItem* item);
};

class TCNGame : public TQVInstantObject {
public:
    static QString ModelClassName() { return QStringLiteral("TCNGame"); }
    ~TCNGame() override;
    void AfterCreateAttributes() override;
    void AfterCreate() override;
    void SaveToFile(const QString& fileName) override;
    void LoadFromFile(const QString& fileName) override;
    void SaveToBinaryFile(const QString& fileName) override;
    void LoadFromBytes(const QByteArray& bytes,
                       TInstantStreamFormat format = TInstantStreamFormat::sfXML) override;

    TCNTeam* Opponents() const;
    TCNTeam* Team() const;
    TCNScoring* Scoring_Rules() const;
    TCNIdSequence* IdSequence() const;
    int Bonus_Fouls() const { return FBonus_Fouls->Value(); }
    void SetBonus_Fouls(int value) { FBonus_Fouls->SetValue(value); }
    QString Competition() const { return FCompetition->Value(); }
    void SetCompetition(const QString& value);
    QString SCMCode() const { return FSCMCode->Value(); }
    void SetSCMCode(const QString& value) { FSCMCode->SetValue(value); }
    QString DateTimeStr() const;
    TDateTime Date_Time() const { return FDate_Time->Value(); }
    void SetDate_Time(TDateTime value);
    int Regular_Quarter_Duration() const { return FRegular_Quarter_Duration->Value(); }
    // Ignored once the game has started; outside 1..59 minutes raises
    // EConvertError and keeps the quarters.
    void SetRegular_Quarter_Duration(int value);
    int Extratime_Duration() const { return FExtratime_Duration->Value(); }
    // Outside 1..59 minutes raises EConvertError and keeps the old length.
    void SetExtratime_Duration(int value);
    int Fouls_for_expulsion() const { return FFouls_for_expulsion->Value(); }
    void SetFouls_for_expulsion(int value) { FFouls_for_expulsion->SetValue(value); }
    QString Turn() const { return FTurn->Value(); }
    void SetTurn(const QString& value);
    QString Place() const { return FPlace->Value(); }
    void SetPlace(const QString& value) { FPlace->SetValue(value); }
    int Regular_quarter_count() const { return FRegular_quarter_count->Value(); }
    void SetRegular_quarter_count(int value);
    int Num_Players() const { return FNum_Players->Value(); }
    void SetNum_Players(int value) { FNum_Players->SetValue(value); }
    int Num_Players_Available() const { return FNum_Players_Available->Value(); }
    void SetNum_Players_Available(int value) { FNum_Players_Available->SetValue(value); }
    QString Season() const { return FSeason->Value(); }
    void SetSeason(const QString& value);
    int Status() const { return FStatus->Value(); }
    void SetStatus(int value) { FStatus->SetValue(value); }
    TStatusPartita StatusEnum() const { return TStatusPartita(Status()); }
    void SetStatusEnum(TStatusPartita value) { SetStatus(int(value)); }
    bool Timer_active() const { return FTimer_active->Value(); }
    // Records the change as a "TIMER_PARTITA" event; a start needs CanStartTimer.
    void SetTimer_active(bool value);
    bool UseShootingMap() const { return FUseShootingMap->Value(); }
    void SetUseShootingMap(bool value) { FUseShootingMap->SetValue(value); }
    bool UseShootingMap_Opponents() const { return FUseShootingMap_Opponents->Value(); }
    void SetUseShootingMap_Opponents(bool value) { FUseShootingMap_Opponents->SetValue(value); }
    QString IdFileName() const;
    QString ShootingMapType() const;
    void SetShootingMapType(const QString& value) { FShootingMapType->SetValue(value); }
    bool AutoStopTimeOnFouls() const { return FAutoStopTimeOnFouls->Value(); }
    void SetAutoStopTimeOnFouls(bool value) { FAutoStopTimeOnFouls->SetValue(value); }
    bool DoubleTeam() const { return FDoubleTeam->Value(); }
    void SetDoubleTeam(bool value) { FDoubleTeam->SetValue(value); }

    int QuartersCount() const { return FQuarters->Count(); }
    TCNQuarter* GetQuarters(int index) const;
    void SetQuarters(int index, TCNQuarter* value);
    int EventTypeCount() const { return FEventType->Count(); }
    TCNEventType* GetEventType(int index) const;
    void SetEventType(int index, TCNEventType* value);
    int ThrowTypeCount() const { return FThrowType->Count(); }
    TCNShootType* GetThrowType(int index) const;
    void SetThrowType(int index, TCNShootType* value);
    int EventsCount() const { return FEvents->Count(); }
    TCNEvent* GetEvents(int index) const;
    void SetEvents(int index, TCNEvent* value);

    // Gives an event without Id the next Id; takes over the reference.
    int AddEvent(TCNEvent* event);
    // Removes (and frees) the event; -1 when it is not in the list.
    int RemoveEvent(TCNEvent* event);
    void ClearEvents();
    void ClearQuarters();
    void ClearEventTypes();
    void ClearShootTypes();
    void DeleteQuarter(int index);
    int IndexOfQuarter(const TCNQuarter* quarter) const;
    int AddEventType(const QString& id, const QString& description, int category);
    int AddShootType(const QString& id, const QString& description);
    void CreateEventTypes();
    void CreateShootTypes();

    TCNEvent* FindEvent(const QString& id) const;
    TCNQuarter* FindQuarter(const QString& id) const;
    TCNShootType* FindShootType(const QString& id) const;
    TCNEventType* FindEventType(const QString& id) const;
    TCNEventType* GetEventTypeById(const QString& id) const;
    TCNQuarter* GetCurrentQuarter() const;
    Variant GetQuarterPoints(bool ownTeam, int n) const;
    static QString StatusName(int status) { return StatusPartitaName(status); }

    // Clock and quarters. A quarter length outside 1..59 minutes raises
    // EConvertError before anything changes.
    TCNQuarter* NewQuarter();
    void RebuildQuarters();
    // Moves the current quarter's clock by seconds (-1 counts down one second)
    // and the playing time of the players on court by what the clock moved.
    void AdvanceClock(int seconds);
    // Ends the game when decided, otherwise opens a break and the next quarter.
    void EndQuarter();
    bool IsDecided() const;
    // A further regular quarter of that length after a break.
    void AddQuarter(int minutes);
    void MarkStartingFive();
    bool IsStarted() const { return Status() != spDaSvolgere; }
    bool IsEnded() const { return Status() == spTerminata; }
    bool CanStartTimer() const;
    bool PlayersSchierati() const;
    bool IsTeamLinedUp(const TCNTeam* team) const;

    // Statistics.
    void RecalcScores();
    void StopClockOnFoul();

    // The scoreboard registered on the game; freed with the game.
    QObject* FrameTabellone() const { return FFrameTabellone.Object(); }
    void SetFrameTabellone(QObject* frame) { FFrameTabellone.Set(frame); }
    void RefreshScoreboard();
    void RefreshPlayerFrames();
    // While suspended (a failed recording being undone) no view is refreshed.
    void SuspendRefresh() { ++FRefreshSuspended; }
    void ResumeRefresh() { --FRefreshSuspended; }
    bool RefreshSuspended() const { return FRefreshSuspended > 0; }

    // Recomputes every derived value stored back into an attribute (before a save).
    void RecalcDerivedValues();
    // Fills the game sheet's score row of both teams from the quarters: a column
    // for each of the first ScoreQuarterColumns regular quarters, then one for
    // every point after them (the extra times and any later regular quarter),
    // titled Overtime_Title ("OT", or "5th", "5th-6th+OT" ... when regular
    // quarters fall there). Not a change of the game.
    void RecalcScoreColumns();
    QString Overtime_Title() const { return FOvertime_Title->Value(); }

    // Validation and reset.
    void CheckValues(TStringList& errorList) override;
    // An empty message means ready; otherwise context names the editor page to
    // open. Unless silent, roster warnings are asked as Yes/No; No aborts silently.
    void CheckGameReady(QString& message, TContext& context, bool silent);
    // Clears the game's record; settings, rosters, rules and Id sequence stay.
    void ResetGame();

private:
    TInstantPart* FOpponents = nullptr;
    TInstantInteger* FBonus_Fouls = nullptr;
    TInstantString* FCompetition = nullptr;
    TInstantString* FSCMCode = nullptr;
    TInstantString* FDateTimeStr = nullptr;
    TInstantDateTime* FDate_Time = nullptr;
    TInstantInteger* FRegular_Quarter_Duration = nullptr;
    TInstantInteger* FExtratime_Duration = nullptr;
    TInstantInteger* FFouls_for_expulsion = nullptr;
    TInstantString* FTurn = nullptr;
    TInstantString* FPlace = nullptr;
    TInstantInteger* FRegular_quarter_count = nullptr;
    TInstantInteger* FNum_Players = nullptr;
    TInstantInteger* FNum_Players_Available = nullptr;
    TInstantPart* FScoring_Rules = nullptr;
    TInstantPart* FTeam = nullptr;
    TInstantString* FSeason = nullptr;
    TInstantInteger* FStatus = nullptr;
    TInstantParts* FQuarters = nullptr;
    TInstantBoolean* FTimer_active = nullptr;
    TInstantParts* FThrowType = nullptr;
    TInstantParts* FEventType = nullptr;
    TInstantPart* FIdSequence = nullptr;
    TInstantParts* FEvents = nullptr;
    TInstantBoolean* FUseShootingMap = nullptr;
    TInstantBoolean* FUseShootingMap_Opponents = nullptr;
    TInstantString* FIdFileName = nullptr;
    TInstantString* FShootingMapType = nullptr;
    TInstantBoolean* FAutoStopTimeOnFouls = nullptr;
    TInstantBoolean* FDoubleTeam = nullptr;
    TInstantString* FOvertime_Title = nullptr;

    TCNViewRef<ICNScoreboardView> FFrameTabellone;
    int FRefreshSuspended = 0;
    // The event types' and quarters' Ids and texts when the event texts were
    // last worked out: while they stand, only events changed since are redone.
    QString FEventTextInputs;

    void RebuildIdAndDescription();
    // The load of a file's bytes with the repair of a doubled declaration (XML)
    // and the after-load step; the repaired text, or nothing when none was needed.
    QByteArray LoadGameBytes(const QByteArray& bytes, TInstantStreamFormat format);
    void AfterLoad(bool fromXML);
    // The length the quarter at index would get when created.
    int QuarterLengthAt(int index) const;
    // A regular quarter when asked, otherwise by the count of regular quarters.
    TCNQuarter* AppendQuarter(int minutes, bool regular);
    bool CheckRoster(TCNTeam* team, TContext page, QString& message, TContext& context,
                     bool silent);
};

// The timer state raw, without an event (a failed recording being undone).
void SetTimerActiveRaw(TCNGame* game, bool value);

// A playing time as "mm:ss", counting every minute: an hour and five minutes
// and seven seconds is "65:07". The roster of the game editor and the Excel
// export show a player's Played_Time so.
QString PlayedTimeStr(TDateTime value);
