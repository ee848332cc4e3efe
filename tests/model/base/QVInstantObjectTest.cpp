/*
 * Tests how model objects store, check and describe themselves: normalising ids and descriptions,
 * validation messages in two languages, byte-exact XML and binary output, and saves or loads that
 * fail without touching the file or the object. It also covers repairing files that carry a
 * doubled XML declaration, date macros evaluated against a fixed clock, caption templates, and
 * class and parameter lookup. The fixture gives each test its own temporary directory and a
 * scoring object with fixed values, so save tests can compare whole files with bytes built in the
 * test. The write-fault hook and the translate language are set inside a test and reset before it
 * ends.
 */
#include "../scoring/ModelTestSupport.h"

#include "model/QVInstantMessages.h"
#include "platform/rtl/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expectation.
QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// When the ASSERT_TRUE fails it returns only from this helper, and the calling test goes on.
void WriteAll(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class QVInstantObjectTest : public ModelTest {
protected:
    // QTemporaryDir deletes the directory and its contents when the fixture is destroyed, so each
    // test starts with an empty directory; the file count check after the failed saves relies on
    // this.
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Fixed id, description, weight and timestamp let saved bytes be compared literally; the
    // description holds & and < so that escaping is tested too.
    static TInstantRef<TCNScoring> SmallRules() {
        TInstantRef<TCNScoring> rules = CreateCNObject<TCNScoring>();
        rules->SetId("std");
        rules->SetDescription("Rules & <more>");
        rules->SetWeight(scOK_T3, 4);
        rules->SetUpdateTimeStamp(EncodeDateTime(2026, 1, 15, 20, 30, 5, 7));
        return rules;
    }
};

TEST_F(QVInstantObjectTest, IdAndDescriptionRules) {
    TInstantRef<TCNScoring> rules = CreateCNObject<TCNScoring>();
    EXPECT_EQ(rules->Id(), "");
    rules->SetId("ab-12");
    EXPECT_EQ(rules->Id(), "AB-12");
    rules->SetId(QStringLiteral("città"));
    EXPECT_EQ(rules->Id(), QStringLiteral("CITTà")); // ASCII only
    // Descriptions are trimmed of spaces and tabs and cut to 200 characters.
    rules->SetDescription("  \t padded  ");
    EXPECT_EQ(rules->GetDescription(), "padded");
    rules->SetDescription(QString(250, u'x'));
    EXPECT_EQ(rules->GetDescription().length(), 200);
    // With the description cleared, the caption falls back to the Id.
    rules->SetDescription("");
    EXPECT_EQ(rules->GetCaption(), QStringLiteral("CITTà"));

    TInstantRef<TCNScoring> copy = CreateCNObject<TCNScoring>();
    // A standalone object receives the Id through Assign.
    copy->Assign(*rules);
    EXPECT_EQ(copy->Id(), rules->Id());
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->Scoring_Rules()->Assign(*rules); // a part keeps its own Id
    EXPECT_EQ(game->Scoring_Rules()->Id(), "");
}

TEST_F(QVInstantObjectTest, ValidationMessagesInBothLanguages) {
    TInstantRef<TCNScoring> rules = CreateCNObject<TCNScoring>();
    TStringList errors;
    // Messages come in attribute order, Id before Description, and each entry's object slot holds
    // the checked object.
    rules->CheckValues(errors);
    ASSERT_EQ(errors.Count(), 2);
    EXPECT_EQ(errors[0], "Field \"Id\" is required!");
    EXPECT_EQ(errors[1], "Field \"Description\" is required!");
    EXPECT_EQ(errors.Objects(0), rules.get());
    try {
        // Validate throws a single error whose message joins all the check messages with CRLF.
        rules->Validate();
        FAIL() << "no error";
    } catch (const EInstantError& e) {
        EXPECT_EQ(e.Message(), "Field \"Id\" is required!\r\nField \"Description\" is required!");
    }
    // Messages and field captions follow the translate language, so Id appears under its Italian
    // caption.
    SetTranslateLanguage(mlItalian);
    errors.Clear();
    rules->CheckValues(errors);
    EXPECT_EQ(errors[0], QStringLiteral("Il campo \"Codice\" è obbligatorio!"));
    // Reset here so later tests see English messages again.
    SetTranslateLanguage(mlEnglish);
    // a part is not asked for an Id
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->Scoring_Rules()->SetDescription("x");
    errors.Clear();
    game->Scoring_Rules()->CheckValues(errors);
    EXPECT_EQ(errors.Count(), 0);
    QString caption = "unchanged";
    // The attribute name must match exactly, including case; an unknown name leaves the caption as
    // it was passed in.
    rules->GetAttributeCaption("description", caption);
    EXPECT_EQ(caption, "unchanged");
    rules->GetAttributeCaption("Description", caption);
    EXPECT_EQ(caption, "Description");
}

TEST_F(QVInstantObjectTest, DateTimeEmptinessAndLimits) {
    TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
    TQVInstantDateTime stamp(player.get(), "Stamp");
    stamp.SetRequired(true);
    EXPECT_TRUE(stamp.IsEmpty());
    TStringList errors;
    // Without metadata an unset stamp counts as empty, so the required check reports it under its
    // own name.
    stamp.CheckValid(errors, "");
    EXPECT_EQ(errors[0], "Field \"Stamp\" is required!");
    TInstantAttributeMetadata timeOfDay;
    timeOfDay.Name = "Stamp";
    timeOfDay.AttributeType = TInstantAttributeType::atDateTime;
    timeOfDay.EditMask = "!99:99;1; ";
    // With this time-of-day edit mask a zero value means midnight, so the field is no longer
    // empty.
    stamp.SetMetadata(&timeOfDay);
    stamp.SetRequired(true);
    EXPECT_FALSE(stamp.IsEmpty()); // midnight is a value
    stamp.SetMinValue(EncodeDate(2026, 1, 1));
    stamp.SetValue(EncodeDate(2027, 1, 1));
    errors.Clear();
    stamp.CheckValid(errors, "When");
    EXPECT_EQ(errors.Count(), 0); // no maximum set
    stamp.SetValue(EncodeDate(2025, 1, 1));
    stamp.CheckValid(errors, "When");
    ASSERT_EQ(errors.Count(), 1);
    // Only the start of the message is compared.
    EXPECT_TRUE(errors[0].startsWith("Field \"When\" exceed limits!"));
}

TEST_F(QVInstantObjectTest, SavedBytesInBothForms) {
    TInstantRef<TCNScoring> rules = SmallRules();
    // The true flag gives UTF-8 output with a declaration, CRLF line ends, two-space indent, the
    // upper-cased Id and an escaped description.
    rules->SaveToXMLFile(Path("r.cnscore"), true);
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<TCNScoring>\r\n"
                                "  <Id>STD</Id>\r\n"
                                "  <KO_PF>-1</KO_PF>\r\n"
                                "  <KO_TF>-1</KO_TF>\r\n"
                                "  <KO_TO>-1</KO_TO>\r\n"
                                "  <KO_BA>-1</KO_BA>\r\n"
                                "  <KO_T1>-1</KO_T1>\r\n"
                                "  <KO_T2>-1</KO_T2>\r\n"
                                "  <KO_T3>-1</KO_T3>\r\n"
                                "  <OK_AST>1</OK_AST>\r\n"
                                "  <OK_FA>1</OK_FA>\r\n"
                                "  <OK_ST>1</OK_ST>\r\n"
                                "  <OK_DEF>1</OK_DEF>\r\n"
                                "  <OK_OFF>1</OK_OFF>\r\n"
                                "  <OK_BS>1</OK_BS>\r\n"
                                "  <OK_T1>1</OK_T1>\r\n"
                                "  <OK_T2>2</OK_T2>\r\n"
                                "  <OK_T3>4</OK_T3>\r\n"
                                "  <Description>Rules &amp; &lt;more&gt;</Description>\r\n"
                                "  <UpdateTimeStamp>20260115203005007</UpdateTimeStamp>\r\n"
                                "</TCNScoring>\r\n";
    EXPECT_EQ(ReadAll(Path("r.cnscore")), expected);

    rules->SaveToBinaryFile(Path("r.bin"));
    // The expected binary is built here: each name or text is a length byte followed by its bytes;
    // the class name and Id come first, then each property name with a type tag and value, and two
    // zero bytes close the record.
    QByteArray binary;
    const auto shortText = [&](const QByteArray& t) {
        binary += char(t.size());
        binary += t;
    };
    shortText("TCNScoring");
    shortText("STD");
    const char* codes[] = {"KO_PF", "KO_TF",  "KO_TO", "KO_BA", "KO_T1",  "KO_T2",
                           "KO_T3", "OK_AST", "OK_FA", "OK_ST", "OK_DEF", "OK_OFF",
                           "OK_BS", "OK_T1",  "OK_T2", "OK_T3"};
    const int weights[] = {-1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1, 2, 4};
    for (int i = 0; i < 16; ++i) {
        shortText(codes[i]);
        binary += char(2); // vaInt8
        binary += char(weights[i]);
    }
    shortText("Description");
    binary += char(6); // vaString
    shortText("Rules & <more>");
    shortText("UpdateTimeStamp");
    binary += char(17); // vaDate
    const double stamp = EncodeDateTime(2026, 1, 15, 20, 30, 5, 7);
    // The timestamp is written as the raw 8 bytes of the double, in host byte order.
    binary.append(reinterpret_cast<const char*>(&stamp), 8);
    binary += char(0);
    binary += char(0);
    EXPECT_EQ(ReadAll(Path("r.bin")), binary);

    // Loading both forms into one object shows that each file restores the same values.
    TInstantRef<TCNScoring> back = CreateCNObject<TCNScoring>();
    back->LoadFromBinaryFile(Path("r.bin"));
    EXPECT_EQ(back->Weight(scOK_T3), 4);
    EXPECT_EQ(back->Id(), "STD");
    back->LoadFromXMLFile(Path("r.cnscore"));
    EXPECT_EQ(back->GetDescription(), "Rules & <more>");
    EXPECT_EQ(back->GetUpdateTimeStamp(), rules->GetUpdateTimeStamp());
}

TEST_F(QVInstantObjectTest, AsciiSaveReplacesOtherCharacters) {
    TInstantRef<TCNTeam> team = CreateCNObject<TCNTeam>();
    team->SetLable("ABC");
    team->SetCoach(QStringLiteral("Nicolò"));
    // The false flag gives the non-UTF-8 form: ò is written as ?, no byte-order mark is written,
    // and exactly one declaration appears.
    team->SaveToXMLFile(Path("t.cnteam"), false);
    const QByteArray bytes = ReadAll(Path("t.cnteam"));
    EXPECT_TRUE(bytes.contains("<Coach>Nicol?</Coach>"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("<?xml"), 1);
}

TEST_F(QVInstantObjectTest, FailedSaveLeavesTheOldFile) {
    TInstantRef<TCNScoring> rules = SmallRules();
    const QString file = Path("keep.cnscore");
    WriteAll(file, "old content");
    // The hook makes each write accept half of the bytes offered, so the save fails partway
    // through.
    SetAtomicWriteFaultForTests([](const QString&, qint64 offered) { return offered / 2; });
    try {
        rules->SaveToFile(file);
        ADD_FAILURE() << "a short write must fail";
    } catch (const EWriteError& e) {
        // The object, then which file failed and why.
        EXPECT_EQ(e.Message(), "Error storing object TCNScoring('STD'): \"Rules & <more>\"\n"
                               "Cannot write file \"" +
                                   file + "\". No space left on device");
    }
    SetAtomicWriteFaultForTests({});
    // The failed save leaves the existing file with its old bytes.
    EXPECT_EQ(ReadAll(file), "old content");
    // A save into a missing directory throws and leaves no stray file, so the directory still
    // holds only keep.cnscore.
    EXPECT_THROW(rules->SaveToFile(Path("missing/dir/x.cnscore")), Exception);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(QVInstantObjectTest, FailedLoadLeavesTheObjectUnchanged) {
    TInstantRef<TCNTeam> other = CreateCNObject<TCNTeam>();
    other->SetLable("OTH");
    other->SaveToFile(Path("team.cnteam"));

    TInstantRef<TCNGame> game = MakeGame(3);
    game->SetSeason("2026");
    // These bytes, taken before the failed loads, are the evidence that the game was left
    // unchanged.
    const QByteArray before = game->SaveToXMLBytes(true);
    try {
        // A team file is rejected by its class name before anything is loaded into the game.
        game->LoadFromXMLFile(Path("team.cnteam"));
        ADD_FAILURE() << "a team is not a game";
    } catch (const EInstantStreamError& e) {
        EXPECT_EQ(e.Message(), "Unexpected class TCNTeam. Expected class TCNGame");
    }
    QByteArray broken = before;
    broken.chop(40); // cut inside the last elements
    WriteAll(Path("broken.cngame"), broken);
    EXPECT_THROW(game->LoadFromXMLFile(Path("broken.cngame")), Exception);
    // The truncated XML file is also given to the binary loader, which must reject it as well.
    EXPECT_THROW(game->LoadFromBinaryFile(Path("broken.cngame")), Exception);
    EXPECT_THROW(game->LoadFromFile(Path("absent.cngame")), Exception);
    // After the wrong class, the truncated file and the missing file, the game still saves to the
    // same bytes and keeps its three players.
    EXPECT_EQ(game->SaveToXMLBytes(true), before);
    EXPECT_EQ(game->Team()->PlayersCount(), 3);
}

TEST_F(QVInstantObjectTest, BinaryGameWithADamagedStampIsRefusedAtLoad) {
    TInstantRef<TCNGame> game = MakeGame(2);
    game->SetSeason("2026");
    game->SetDate_Time(EncodeDateTime(2026, 3, 7, 18, 0, 0, 0));
    game->SaveToBinaryFile(Path("good.bin"));
    const QByteArray good = ReadAll(Path("good.bin"));
    // The entry is the length byte 9, the property name and the vaDate tag 17, so the 8 bytes that
    // follow hold the stamp.
    const QByteArray entry = QByteArray("\x09"
                                        "Date_Time\x11");
    const qsizetype at = good.indexOf(entry);
    ASSERT_GE(at, 0);
    // Each case copies the good file and overwrites only those 8 bytes with the given double.
    auto withStamp = [&](double value) {
        QByteArray bytes = good;
        bytes.replace(at + entry.size(), 8, reinterpret_cast<const char*>(&value), 8);
        return bytes;
    };
    const struct {
        double value;
        const char* message; // nullptr: loads
    } cases[] = {
        {1e300, "Invalid date/time: 1E300"},
        {std::nan(""), "Invalid date/time: NAN"},
        {2958466.0, "Invalid date/time: 2958466"}, // 10000-01-01
        {-693594.0, "Invalid date/time: -693594"}, // before 0001-01-01
        {2958465.5, nullptr},                      // 9999-12-31 12:00
        {-693593.0, nullptr},                      // 0001-01-01
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        WriteAll(Path("damaged.bin"), withStamp(c.value));
        // A three-player game differs from the two-player file, so a load that took any part of
        // the file would change its saved bytes.
        TInstantRef<TCNGame> loaded = MakeGame(3);
        const QByteArray before = loaded->SaveToXMLBytes(true);
        if (!c.message) {
            loaded->LoadFromBinaryFile(Path("damaged.bin"));
            EXPECT_EQ(loaded->Date_Time(), c.value);
            // Stamps at the calendar edges load and save back without error.
            EXPECT_NO_THROW(loaded->SaveToFile(Path("saved.cngame")));
            continue;
        }
        try {
            loaded->LoadFromBinaryFile(Path("damaged.bin"));
            ADD_FAILURE() << "a stamp outside the calendar must be refused";
        } catch (const EInstantConversionError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(loaded->SaveToXMLBytes(true), before); // nothing of the file taken
    }
}

TEST_F(QVInstantObjectTest, LoadReplacesTheContent) {
    TInstantRef<TCNTeam> small = CreateCNObject<TCNTeam>();
    small->SetLable("SML");
    small->SetDescription("Small");
    small->SaveToFile(Path("small.cnteam"));

    TInstantRef<TCNTeam> team = CreateCNObject<TCNTeam>();
    team->SetLable("BIG");
    team->SetCoach("Old Coach");
    AddPlayers(team.get(), 4);
    // Loading replaces the content rather than merging it: the coach is cleared, the four players
    // are dropped, and the object is not marked as changed afterwards.
    team->LoadFromFile(Path("small.cnteam"));
    EXPECT_EQ(team->Id(), "SML");
    EXPECT_EQ(team->GetDescription(), "Small");
    EXPECT_EQ(team->Coach(), "");
    EXPECT_EQ(team->PlayersCount(), 0);
    EXPECT_FALSE(team->IsChanged());
}

TEST_F(QVInstantObjectTest, ValueEqualToTheModelDefaultSurvives) {
    TInstantRef<TCNGame> game = MakeGame(1);
    // Zero is set as a value equal to the model's default; the saved file must still hold the
    // element, so that loading restores 0.
    game->SetBonus_Fouls(0);
    game->Scoring_Rules()->SetWeight(scOK_AST, 0);
    game->SaveToFile(Path("g.cngame"));
    const QByteArray bytes = ReadAll(Path("g.cngame"));
    EXPECT_TRUE(bytes.contains("  <Bonus_Fouls>0</Bonus_Fouls>\r\n"));
    EXPECT_TRUE(bytes.contains("      <TOT_T1>0</TOT_T1>\r\n"));
    TInstantRef<TCNGame> back = CreateCNObject<TCNGame>();
    back->LoadFromFile(Path("g.cngame"));
    EXPECT_EQ(back->Bonus_Fouls(), 0);
    EXPECT_EQ(back->Scoring_Rules()->Weight(scOK_AST), 0);
    EXPECT_EQ(back->Team()->GetPlayers(0)->TOT_T(1), 0);
}

TEST_F(QVInstantObjectTest, DoubledDeclarationIsRepairedAfterItLoads) {
    TInstantRef<TCNGame> game = MakeGame(2);
    game->SetSeason("2026");
    const QByteArray good = game->SaveToXMLBytes(true);
    // Prepending a second declaration makes the file start with two of them.
    const QByteArray doubled = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + good;
    WriteAll(Path("double.cngame"), doubled);

    TInstantRef<TCNGame> plain = CreateCNObject<TCNGame>();
    // The plain XML loader fails on this file, while LoadFromFile repairs the text, loads it and
    // rewrites the file without the extra declaration.
    EXPECT_THROW(plain->LoadFromXMLFile(Path("double.cngame")), EClassNotFound);
    plain->LoadFromFile(Path("double.cngame"));
    EXPECT_EQ(plain->Id(), "2026--");
    EXPECT_EQ(plain->Team()->PlayersCount(), 2);
    EXPECT_EQ(ReadAll(Path("double.cngame")), good);

    // a doubled file whose repaired text still fails is left as it was
    QByteArray bad = doubled;
    // The inserted unclosed element stops even the repaired text from parsing, so the file stays
    // as written and the object keeps the two players it loaded before.
    bad.replace("<TCNGame>", "<TCNGame><Unclosed>");
    WriteAll(Path("bad.cngame"), bad);
    EXPECT_THROW(plain->LoadFromFile(Path("bad.cngame")), Exception);
    EXPECT_EQ(ReadAll(Path("bad.cngame")), bad);
    EXPECT_EQ(plain->Team()->PlayersCount(), 2);
}

TEST_F(QVInstantObjectTest, DateMacrosAgainstAFixedClock) {
    struct Case {
        TDateTime today;
        const char* name;
        TDateTime expected;
    };
    const Case cases[] = {
        {EncodeDate(2026, 1, 15), "StartOfPrecMonth", EncodeDate(2025, 12, 1)},
        {EncodeDate(2026, 1, 15), "FineMesePrec", EncodeDate(2025, 12, 31)},
        {EncodeDate(2028, 2, 10), "EndOfMonth", EncodeDate(2028, 2, 29)},
        {EncodeDate(2028, 3, 10), "endofprecmonth", EncodeDate(2028, 2, 29)},
        {EncodeDate(2026, 5, 20), "InizioMese", EncodeDate(2026, 5, 1)},
        {EncodeDate(2026, 5, 20), "Oggi", EncodeDate(2026, 5, 20)},
        {EncodeDate(2026, 5, 20), "EmptyDate", 0},
    };
    for (const Case& c : cases) {
        // The clock returns the case's day at 18:00 (0.75 of a day), so each expected date checks
        // that the macro drops the time part.
        SetClock([&c] { return c.today + 0.75; });
        TQVParam param{c.name, ftUnknown, {}};
        // Macro names match regardless of case, in English or Italian forms, and each date macro
        // sets the type to ftDateTime.
        AssignMacroParamValue(param);
        EXPECT_EQ(param.DataType, ftDateTime) << c.name;
        EXPECT_EQ(param.Value.AsDateTime(), c.expected) << c.name;
    }
    // Adesso returns the full time from the last clock set, which belongs to the 2026-05-20 case.
    TQVParam now{"Adesso", ftUnknown, {}};
    AssignMacroParamValue(now);
    EXPECT_EQ(now.Value.AsDateTime(), EncodeDate(2026, 5, 20) + 0.75);
    TQVParam yes{"si", ftUnknown, {}};
    AssignMacroParamValue(yes);
    EXPECT_EQ(yes.DataType, ftBoolean);
    EXPECT_TRUE(yes.Value.AsBoolean());
    // NullDate replaces the given value with null.
    TQVParam nul{"NullDate", ftUnknown, Variant(3)};
    AssignMacroParamValue(nul);
    EXPECT_TRUE(nul.Value.IsNull());
    // Dal keeps the value passed in and only sets the type to ftDate.
    TQVParam dal{"Dal", ftUnknown, Variant(7)};
    AssignMacroParamValue(dal);
    EXPECT_EQ(dal.DataType, ftDate);
    EXPECT_EQ(dal.Value.AsInteger(), 7);
    // A name that is not a macro leaves the type unchanged.
    TQVParam other{"Other", ftUnknown, Variant(7)};
    AssignMacroParamValue(other);
    EXPECT_EQ(other.DataType, ftUnknown);
}

TEST_F(QVInstantObjectTest, CaptionTemplates) {
    TInstantRef<TCNGame> game = MakeGame(2);
    game->SetSeason("2026");
    game->SetCompetition("Cup {final}");
    game->Team()->GetPlayers(1)->ShootingMap();
    TInstantRef<TCNShoot> shot = CreateCNObject<TCNShoot>();
    shot->SetCoordX(4321);
    game->Team()->GetPlayers(1)->ShootingMap()->AddShot(shot.get());
    shot.release();
    const auto expand = [&](const QString& t) {
        QString s = t;
        game->GetExpandedCaption(s);
        return s;
    };
    // Braced names are looked up on the game and replaced by their values; braces inside a value
    // are not expanded again.
    EXPECT_EQ(expand("{Description} / {Team.Description}"), "2026-Cup {final}- / Home");
    EXPECT_EQ(expand("{Competition}!"), "Cup {final}!"); // shown as it is
    // Paths follow dotted attributes and 1-based list indexes: Players[2] is the player at index
    // 1, to whom the shot was added, and Tiri[1] is its first shot.
    EXPECT_EQ(expand("x{Team.Players[2].ShootingMap[0].Tiri[1].CoordX}"), "x4321");
    EXPECT_EQ(expand("{Team.Players[1].PlayerName}"), "Name1");
    // Unknown names and names with the wrong case expand to nothing.
    EXPECT_EQ(expand("{NoSuchAttribute}"), "");
    EXPECT_EQ(expand("{Team.description}"), ""); // exact, case-sensitive
    EXPECT_EQ(expand("plain"), "plain");
}

TEST_F(QVInstantObjectTest, ClassLookupsAndParameters) {
    EXPECT_EQ(ResolveInstantClassName("CNGame"), "TCNGame");
    EXPECT_EQ(ResolveInstantClassName("TCNTeam"), "TCNTeam");
    // Names resolve with or without the leading T, and an unknown name gives an empty string.
    EXPECT_EQ(ResolveInstantClassName("Unknown"), "");
    EXPECT_EQ(GetInstantClassByName("TCNGame")->ClassName(), "TCNGame");
    try {
        // An unregistered name throws, with the message in Italian.
        GetInstantClassByName("Nope");
        ADD_FAILURE();
    } catch (const EQVLookupException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("la classe Nope non è registrata"));
    }
    TInstantRef<TCNGame> game = MakeGame(0);
    game->SetSeason("S");
    TQVParam id{"id", ftUnknown, {}};
    // Parameters are matched to attributes regardless of case, so id reads the game's Id.
    game->AssignParamValue(id);
    EXPECT_EQ(id.Value.AsString(), "S--");
    TQVParam place{"Place", ftUnknown, {}};
    game->AssignParamValue(place);
    // An empty string attribute yields null, typed ftWideString.
    EXPECT_TRUE(place.Value.IsNull());
    EXPECT_EQ(place.DataType, ftWideString);
    TQVParam bonus{"Bonus_Fouls", ftUnknown, {}};
    game->AssignParamValue(bonus);
    EXPECT_EQ(bonus.Value.AsInteger(), 10);
    // A game has no translation attributes to show or to translate.
    EXPECT_FALSE(game->ShowTranslationAttributes(true));
    EXPECT_FALSE(game->AutoTranslateAttributes());
    QString a, b, c, d, e;
    // Only the filter text and the extension are checked here.
    game->GetXMLTransferTexts(a, b, c, d, e);
    EXPECT_EQ(b, "Objects or data in XML format (*.xml)|*.xml");
    EXPECT_EQ(e, "*.xml");
}

} // namespace
