/*
 * Checks the two settings objects the program reads. TCNConfig comes from the settings file in the
 * program's folder, and TCNRegistry from the per-user store. Tests that call UseSettingsFixture
 * work from its settings file; the others see the built-in defaults. FreeCNSettings drops both
 * objects, so the next GetCNConfig or GetCNRegistry builds them again; this is how values are
 * shown to survive a restart. The registry's country picks a country section of the settings file,
 * which gives the language and the template, help and image folders; the last tests cover the
 * template catalogue in the template folder.
 */
#include "SettingsFixture.h"

#include "controls/QVXTypes.h"
#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"

#include <QThread>

namespace {

// ASSERT_TRUE inside a helper returns only from the helper, which is why it returns void; the
// calling test carries on after a failed open.
void WriteText(const QString& fileName, const QByteArray& text) {
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

TEST_F(SettingsTest, WithoutFilesEverySettingHasItsDefault) {
    TCNConfig* config = GetCNConfig();
    // The settings file is looked for next to the binary even when it does not exist.
    EXPECT_EQ(config->FileName(), Bin() + "/Courtnote.ini");
    EXPECT_EQ(config->AttivaSalvaAuto(), 1);
    EXPECT_EQ(config->IntervalloSalvaAuto(), 3);
    EXPECT_FALSE(config->ProductWebSite().isEmpty());
    EXPECT_EQ(config->EMailSupport(), "");
    EXPECT_EQ(config->MappaTiro_PercDimTiro(), 4);
    EXPECT_EQ(config->MappaTiro_PercDimTiroWEB(), 8);
    EXPECT_EQ(config->MappaTiro_PercDimTiroPlayer(), 10);
    EXPECT_EQ(config->MappaTiro_RitardoConferma(), 500);
    // Without a file the language is English and the template folder USA, while the registry's
    // country below is the locale's ITA.
    EXPECT_EQ(config->AppLanguage(), "ENG");
    EXPECT_EQ(config->TemplatePathDelim(), Root("Templates/USA/"));
    EXPECT_EQ(config->HelpPathDelim(), Root("Help/ENG/"));
    EXPECT_EQ(config->ImagesPathDelim(), Root("Images/"));
    EXPECT_EQ(config->LicenseFile(), Root("Setup/License_CN_ENG.rtf"));

    TCNRegistry* reg = GetCNRegistry();
    EXPECT_EQ(reg->Country(), "ITA"); // the locale's
    EXPECT_EQ(reg->HistoryFiles().Count(), 0);
    EXPECT_EQ(reg->DefaultWorkingPath(), "");
    EXPECT_FALSE(reg->MappaTiro_ColoriDiversi());
    EXPECT_FALSE(reg->MappaTiro_FullScreen());
    EXPECT_EQ(reg->MappaTiro_SimbolSize(), 1);
    EXPECT_EQ(reg->MappaTiro_Left(), 100);
    EXPECT_EQ(reg->MappaTiro_Top(), 30);
    EXPECT_EQ(reg->MappaTiro_Height(), 600);
    EXPECT_EQ(reg->MappaTiro_Width(), 800);
    // A negative font height is a pixel size: -14 gives a 14-pixel font.
    EXPECT_EQ(reg->FontHeight(), -14);
    EXPECT_EQ(reg->Font().pixelSize(), 14);
    EXPECT_FALSE(reg->Font().family().isEmpty());
    EXPECT_EQ(reg->FontColor(), clWindowText);
    EXPECT_EQ(reg->StyleName(), "Windows10 BlackPearl");

    const struct {
        TColorAttribute Role;
        TColor Color;
    } colours[] = {
        {caNeutral, 12632256}, {caOK, 39168},         {caKO, 255},        {caPerc, 16776960},
        {caPositive, 46848},   {caNegative, 5197823}, {caTotal, 1490665}, {caPosition, 6381921},
        {caScore, 65535},      {caTime, 8421376},     {caFoul, 0}};
    for (const auto& c : colours)
        EXPECT_EQ(config->GetColorByAttribute(c.Role), c.Color) << c.Role;
    // caFoul's default is 0, which is black.
    EXPECT_EQ(config->GetColorByAttribute(caFoul), RGB(0, 0, 0)); // black
    // Values outside the roles fall back to caNeutral's colour.
    EXPECT_EQ(config->GetColorByAttribute(99), 12632256);
    EXPECT_EQ(config->GetColorByAttribute(-1), 12632256);
    EXPECT_EQ(reg->NegativeColor(), RGB(255, 79, 79));
    EXPECT_EQ(reg->TotalColor(), RGB(233, 190, 22));

    // Reading wrote nothing.
    EXPECT_TRUE(UserStore()->allKeys().isEmpty());
    EXPECT_FALSE(QFile::exists(Bin() + "/Courtnote.ini"));
}

TEST_F(SettingsTest, TheSettingsFileIsReadAgainWhenItChanges) {
    UseSettingsFixture();
    TCNConfig* config = GetCNConfig();
    EXPECT_EQ(config->AttivaSalvaAuto(), 0);
    EXPECT_EQ(config->IntervalloSalvaAuto(), 7);
    EXPECT_EQ(config->ProductWebSite(), "www.example.org/courtnote");
    EXPECT_EQ(config->EMailSupport(), "help@example.org");
    EXPECT_EQ(config->MappaTiro_PercDimTiro(), 5);
    EXPECT_EQ(config->MappaTiro_PercDimTiroWEB(), 9);
    EXPECT_EQ(config->MappaTiro_PercDimTiroPlayer(), 11);
    EXPECT_EQ(config->MappaTiro_RitardoConferma(), 0);

    // The file is read again when it changes. A file holding only AutoSaveSeconds gives that key
    // 12 and every other key its default again, such as AttivaSalvaAuto back to 1.
    WriteText(Bin() + "/Courtnote.ini", "[General]\r\nAutoSaveSeconds=12\r\n");
    EXPECT_EQ(config->IntervalloSalvaAuto(), 12);
    EXPECT_EQ(config->AttivaSalvaAuto(), 1);
    // Removing the file brings back the default interval of 3.
    QFile::remove(Bin() + "/Courtnote.ini");
    EXPECT_EQ(config->IntervalloSalvaAuto(), 3);
    // The program never writes the file.
    EXPECT_FALSE(QFile::exists(Bin() + "/Courtnote.ini"));
}

TEST_F(SettingsTest, TheCountryComesFromTheLocaleOnAFirstStart) {
    UseSettingsFixture();
    const struct {
        const char* Locale;
        const char* Country;
    } cases[] = {
        {"it_IT", "ITA"}, {"en_US", "USA"}, {"en_GB", "EUR"}, {"de_DE", "EUR"}, {"it_CH", "EUR"}};
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.Locale));
        // Dropping the settings makes the getters build them again, so they see the new default
        // locale.
        FreeCNSettings();
        EXPECT_EQ(GetCNConfig()->DefaultCountry(), c.Country) << c.Locale;
        EXPECT_EQ(GetCNRegistry()->Country(), c.Country) << c.Locale;
    }
    // The C locale gives EUR as well.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(GetCNConfig()->DefaultCountry(), "EUR");
}

TEST_F(SettingsTest, TheSelectedCountryPicksItsSection) {
    UseSettingsFixture();
    TCNConfig* config = GetCNConfig();
    EXPECT_EQ(config->GetCountrySection(), "Country_ITA");
    EXPECT_EQ(config->AppLanguage(), "ITA");
    EXPECT_EQ(config->AppLanguageDesc(), "Italiano");
    EXPECT_EQ(config->TemplatePathDelim(), Root("Templates/ITA/"));
    EXPECT_EQ(config->HelpPathDelim(), Root("Help/ITA/"));
    EXPECT_EQ(config->DesktopImagesPathDelim(), Root("Images/ITA/"));
    EXPECT_EQ(config->LicenseFile(), Root("Setup/Licenza_CN_ITA.rtf"));

    // Changing the registry's country switches the section at once, with no reload.
    GetCNRegistry()->SetCountry("USA");
    EXPECT_EQ(config->GetCountrySection(), "Country_USA");
    EXPECT_EQ(config->AppLanguage(), "ENG");
    EXPECT_EQ(config->LicenseFile(), Root("Setup/License_CN_ENG.rtf"));
    EXPECT_EQ(config->DesktopImagesPathDelim(), Root("Images/USA/"));
    // Section names ignore case; a missing key still has its default.
    GetCNRegistry()->SetCountry("EUR");
    EXPECT_EQ(config->GetCountrySection(), "Country_EUR");
    EXPECT_EQ(config->AppLanguage(), "ENG");
}

TEST_F(SettingsTest, ACountryWithoutSectionFallsBackToTheLocalesAndIsWritten) {
    UseSettingsFixture();
    // A country written into the user store before the registry reads it; the fixture settings
    // have no section for it.
    UserStore()->setValue("Country", "FRA");
    UserStore()->sync();
    EXPECT_EQ(GetCNRegistry()->Country(), "FRA");
    // Asking for the section replaces the unknown country with the locale's ITA, both in the
    // registry and in the store.
    EXPECT_EQ(GetCNConfig()->GetCountrySection(), "Country_ITA");
    EXPECT_EQ(GetCNRegistry()->Country(), "ITA");
    EXPECT_EQ(UserStore()->value("Country").toString(), "ITA");

    // No settings file at all: the locale's country, even without its section.
    QFile::remove(Bin() + "/Courtnote.ini");
    FreeCNSettings();
    UserStore()->remove("Country");
    EXPECT_EQ(GetCNConfig()->GetCountrySection(), "Country_ITA");
    // A second call gives the same section.
    EXPECT_EQ(GetCNConfig()->GetCountrySection(), "Country_ITA");
}

TEST_F(SettingsTest, CountryListsShowNamesAndTheSelectedOne) {
    UseSettingsFixture();
    // Lower-case "usa" still selects the second entry, index 1.
    GetCNRegistry()->SetCountry("usa");
    int index = -1;
    QString text;
    GetCNConfig()->GetCountrySelectionList(index, text);
    // Names are joined with CRLF, with no trailing separator.
    EXPECT_EQ(text, "Italia\r\nUnited States\r\nEurope");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(GetCNConfig()->GetCountryId(2), "EUR");
    // The list was read first without language names: it stays so for the run.
    TStringList* list = GetCNConfig()->GetCountrySelectionStringList(index);
    EXPECT_EQ(list->Strings(0), "ITA=Italia");
    EXPECT_EQ(index, 1);
}

TEST_F(SettingsTest, TheCountryStringListCarriesTheLanguages) {
    UseSettingsFixture();
    int index = -1;
    TStringList* list = GetCNConfig()->GetCountrySelectionStringList(index);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Strings(0), "ITA=Italiano - Italia");
    EXPECT_EQ(list->Strings(1), "USA=English - United States");
    EXPECT_EQ(list->Strings(2), "EUR=English - Europe");
    // Index 0, because the locale's ITA is the country in force.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(GetCNConfig()->GetCountryId(1), "USA");
    // A second call does not prefix the languages again.
    GetCNRegistry()->SetCountry("EUR");
    list = GetCNConfig()->GetCountrySelectionStringList(index);
    EXPECT_EQ(list->Strings(0), "ITA=Italiano - Italia");
    EXPECT_EQ(index, 2);
    QString text;
    GetCNConfig()->GetCountrySelectionList(index, text);
    EXPECT_EQ(text, "Italiano - Italia\r\nEnglish - United States\r\nEnglish - Europe");
}

TEST_F(SettingsTest, HistoryMovesAFileFirstAndKeepsTheMaximum) {
    TCNRegistry* reg = GetCNRegistry();
    for (const char* f :
         {"/g/e.cngame", "/g/d.cngame", "/g/c.cngame", "/g/b.cngame", "/g/a.cngame"})
        reg->AddHistoryFile(f, 5);
    EXPECT_EQ(
        reg->HistoryFiles().ToQStringList(),
        QStringList({"/g/a.cngame", "/g/b.cngame", "/g/c.cngame", "/g/d.cngame", "/g/e.cngame"}));
    reg->AddHistoryFile("/g/c.cngame", 5); // third of five
    EXPECT_EQ(
        reg->HistoryFiles().ToQStringList(),
        QStringList({"/g/c.cngame", "/g/a.cngame", "/g/b.cngame", "/g/d.cngame", "/g/e.cngame"}));
    reg->AddHistoryFile("/g/new game.cngame", 5); // a sixth drops the oldest
    EXPECT_EQ(reg->HistoryFiles().ToQStringList(),
              QStringList({"/g/new game.cngame", "/g/c.cngame", "/g/a.cngame", "/g/b.cngame",
                           "/g/d.cngame"}));
    // The history is stored and read back after the settings are built again.
    FreeCNSettings();
    EXPECT_EQ(GetCNRegistry()->HistoryFiles().ToQStringList(),
              QStringList({"/g/new game.cngame", "/g/c.cngame", "/g/a.cngame", "/g/b.cngame",
                           "/g/d.cngame"}));
}

TEST_F(SettingsTest, UserValuesRoundTripAndForeignValuesSurvive) {
    {
        auto store = UserStore();
        store->setValue("SomethingElse", "kept");
        store->setValue("Other/Group", 42);
        store->setValue("ColorFoul", 123); // read at the next start like the other ten
    }
    TCNRegistry* reg = GetCNRegistry();
    EXPECT_EQ(reg->FoulColor(), 123);
    reg->SetCountry("USA");
    reg->SetDefaultWorkingPath("/home/coach/games");
    reg->SetMappaTiro_ColoriDiversi(true);
    reg->SetMappaTiro_FullScreen(true);
    reg->SetMappaTiro_SimbolSize(2);
    reg->SetMappaTiro_Left(11);
    reg->SetMappaTiro_Top(12);
    reg->SetMappaTiro_Height(513);
    reg->SetMappaTiro_Width(714);
    reg->SetStyleName("Carbon");
    reg->SetOKColor(1);
    reg->SetKOColor(2);
    reg->SetPercColor(3);
    reg->SetPositiveColor(4);
    reg->SetNegativeColor(5);
    reg->SetTotalColor(6);
    reg->SetPositionColor(7);
    reg->SetScoreColor(8);
    reg->SetTimeColor(9);
    reg->SetFoulColor(10);
    reg->SetNeutralColor(11);
    reg->Font().setFamily("DejaVu Serif");
    reg->SetFontHeight(-20);
    reg->SaveFont();

    FreeCNSettings();
    reg = GetCNRegistry();
    EXPECT_EQ(reg->Country(), "USA");
    EXPECT_EQ(reg->DefaultWorkingPath(), "/home/coach/games");
    EXPECT_TRUE(reg->MappaTiro_ColoriDiversi());
    EXPECT_TRUE(reg->MappaTiro_FullScreen());
    EXPECT_EQ(reg->MappaTiro_SimbolSize(), 2);
    EXPECT_EQ(reg->MappaTiro_Left(), 11);
    EXPECT_EQ(reg->MappaTiro_Top(), 12);
    EXPECT_EQ(reg->MappaTiro_Height(), 513);
    EXPECT_EQ(reg->MappaTiro_Width(), 714);
    EXPECT_EQ(reg->StyleName(), "Carbon");
    // Indexed by the role value itself, so it runs from caNeutral's 11 to caFoul's 10.
    const TColor expected[] = {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // in role order
    for (int role = caNeutral; role <= caFoul; ++role)
        EXPECT_EQ(GetCNConfig()->GetColorByAttribute(role), expected[role]) << role;
    EXPECT_EQ(reg->Font().family(), "DejaVu Serif");
    EXPECT_EQ(reg->FontHeight(), -20);

    // Keys the registry does not own are kept, and its own keys appear under their stored names,
    // ShootMapWidth and ColorNeutral among them.
    auto store = UserStore();
    EXPECT_EQ(store->value("SomethingElse").toString(), "kept");
    EXPECT_EQ(store->value("Other/Group").toInt(), 42);
    EXPECT_EQ(store->value("ShootMapWidth").toInt(), 714);
    EXPECT_EQ(store->value("ColorNeutral").toInt(), 11);
}

TEST_F(SettingsTest, SettersWriteOnlyChangesExceptStyleAndColours) {
    TCNRegistry* reg = GetCNRegistry();
    reg->SetCountry(reg->Country());
    reg->SetDefaultWorkingPath("");
    reg->SetMappaTiro_Left(100);
    reg->SetMappaTiro_FullScreen(false);
    // Setters called with the value already in force write nothing.
    EXPECT_TRUE(UserStore()->allKeys().isEmpty());
    reg->SetStyleName(reg->StyleName());
    reg->SetOKColor(reg->OKColor());
    // Style and colour setters write even when the value is unchanged, giving exactly these two
    // keys.
    EXPECT_EQ(UserStore()->allKeys().size(), 2);
    EXPECT_EQ(UserStore()->value("Style").toString(), "Windows10 BlackPearl");
}

TEST_F(SettingsTest, ResettingColoursWritesAllElevenWhenAsked) {
    TCNRegistry* reg = GetCNRegistry();
    reg->SetScoreColor(RGB(1, 1, 1));
    // false resets the colours in memory only and leaves the stored ColorScore as it was; true
    // also writes all eleven.
    reg->ResetDefaultColors(false);
    EXPECT_EQ(reg->ScoreColor(), 65535);
    EXPECT_EQ(UserStore()->value("ColorScore").toInt(), RGB(1, 1, 1)); // not written
    reg->ResetDefaultColors(true);
    auto store = UserStore();
    for (const char* name :
         {"ColorOK", "ColorKO", "ColorPerc", "ColorPositive", "ColorNegative", "ColorTotal",
          "ColorPosition", "ColorScore", "ColorTime", "ColorFoul", "ColorNeutral"})
        EXPECT_TRUE(store->contains(name)) << name;
    EXPECT_EQ(store->value("ColorScore").toInt(), 65535);
}

TEST_F(SettingsTest, AFontHeightWithoutAFontNameIsIgnored) {
    UserStore()->setValue("FontHeight", -30);
    UserStore()->sync();
    // A stored height is used only with a stored font name, so the default -14 stays.
    EXPECT_EQ(GetCNRegistry()->FontHeight(), -14);
}

TEST_F(SettingsTest, TheProgramStartsWithFlatBevels) {
    EXPECT_TRUE(GetFlatBevels());
}

// ---------------------------------------------------------------------------
// Template catalogue

TEST_F(SettingsTest, AMissingCatalogueRaisesOnEveryCall) {
    // With no fixture loaded, the catalogue is expected in the USA template folder.
    const QString expected = Root("Templates/USA/TemplateList.ini");
    // Run twice: each call looks for the file again and raises EInOutError naming the path.
    for (int i = 0; i < 2; ++i) {
        try {
            GetCNTemplateList();
            FAIL() << "no exception";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), Format(FILE_NOT_FOUND(), {expected}));
            EXPECT_TRUE(e.Message().contains(expected));
        }
    }
    // Once the file exists, the next call succeeds.
    CopyTo(Fixture("TemplateList.ini"), expected);
    EXPECT_NE(GetCNTemplateList(), nullptr);
}

TEST_F(SettingsTest, TheCatalogueListsTemplatesAndExpandsItsMacro) {
    UseSettingsFixture();
    GetCNRegistry()->SetCountry("USA");
    const QString folder = Root("Templates/USA/");
    CopyTo(Fixture("TemplateList.ini"), folder + "TemplateList.ini");
    TCNTemplateList* list = GetCNTemplateList();
    EXPECT_EQ(list->FileName(), folder + "TemplateList.ini");
    // Selection texts join the descriptions with CRLF. The Excel list ends with one, the single
    // PDF entry does not, and a type without entries gives an empty text.
    EXPECT_EQ(list->GetSelectionList(ttExcel),
              "Plain statistics\r\nStatistics from the folder\r\n");
    EXPECT_EQ(list->GetSelectionList(ttPDF), "Game sheet");
    EXPECT_EQ(list->GetSelectionList(ttHTML), "");
    EXPECT_EQ(list->GetStringSetting("XLS_Plain", "Desc"), "Plain statistics");
    EXPECT_EQ(list->GetStringSetting("XLS_Plain", "Nope"), "");

    // The outputs start with values that every call must overwrite.
    QString xsl = "stale", style = "stale";
    TTemplateOptions options = tsPlayer;
    // Entry 1 names a file without the macro, returned as written and with no options; the double
    // flag picks its other file.
    list->GetTemplateFileOptions(ttExcel, 1, false, xsl, style, options);
    EXPECT_EQ(xsl, "Report.ods"); // no macro: unchanged
    EXPECT_EQ(style, "");
    EXPECT_EQ(options, TTemplateOptions());
    list->GetTemplateFileOptions(ttExcel, 1, true, xsl, style, options);
    EXPECT_EQ(xsl, "ReportDouble.ods");

    // Entry 2 expands the macro to the country's template folder and carries the team and
    // custom-producer options.
    list->GetTemplateFileOptions(ttExcel, 2, false, xsl, style, options);
    EXPECT_EQ(xsl, folder + "Report.ods");
    EXPECT_EQ(options, TTemplateOptions(tsTeam | tsCustomProducer));
    list->GetTemplateFileOptions(ttExcel, 2, true, xsl, style, options);
    EXPECT_EQ(xsl, folder + "Double/Report.ods");

    list->GetTemplateFileOptions(ttPDF, 1, false, xsl, style, options);
    EXPECT_EQ(xsl, folder + "Sheet.pdf");
    EXPECT_EQ(style, folder + "Sheet.layout");
    EXPECT_EQ(options, TTemplateOptions(tsPlayer));

    // An entry naming a missing section, or no entry at all: nothing.
    for (int id : {3, 4}) {
        list->GetTemplateFileOptions(ttExcel, id, false, xsl, style, options);
        EXPECT_EQ(xsl, "");
        EXPECT_EQ(style, "");
        EXPECT_EQ(options, TTemplateOptions());
    }

    // The macro matches in any case, but only when a slash or backslash follows it. Backslashes
    // become slashes, and the macro is expanded in the middle of a path too.
    const struct {
        const char* In;
        QString Out;
    } macros[] = {{"Report.ods", "Report.ods"},
                  {"{TEMPLATE}\\Report.ods", folder + "Report.ods"},
                  {"{template}/Report.ods", folder + "Report.ods"},
                  {"Sub\\{Template}\\X.ods", "Sub/" + folder + "X.ods"},
                  {"{Template}Report.ods", "{Template}Report.ods"},
                  {"", ""}};
    for (const auto& m : macros)
        EXPECT_EQ(list->ExpandTemplateMacro(m.In), m.Out) << m.In;
}

TEST_F(SettingsTest, TheShippedFilesFitTogether) {
    const QString resources = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/");
    // Copies the settings file and catalogue shipped with the sources into the test folders.
    CopyTo(resources + "bin/Courtnote.ini", Bin() + "/Courtnote.ini");
    CopyTo(resources + "Templates/TemplateList.ini", Root("Templates/TemplateList.ini"));
    TCNConfig* config = GetCNConfig();
    int index = -1;
    TStringList* countries = config->GetCountrySelectionStringList(index);
    ASSERT_GT(countries->Count(), 0);
    for (int i = 0; i < countries->Count(); ++i) {
        const QString code = countries->Names(i);
        SCOPED_TRACE(code.toStdString());
        EXPECT_TRUE(config->SectionExists("Country_" + code));
        GetCNRegistry()->SetCountry(code);
        EXPECT_EQ(config->GetCountrySection(), "Country_" + code);
        EXPECT_TRUE(QStringList({"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"})
                        .contains(config->AppLanguage()));
        // Each entry carries a language name in front of its " - ".
        EXPECT_FALSE(countries->ValueFromIndex(i).startsWith(" - "));
        // With the shipped file, every country's template path is the common Templates folder.
        EXPECT_EQ(config->TemplatePathDelim(), Root("Templates/"));
    }
    TCNTemplateList* list = GetCNTemplateList();
    for (TTemplateType kind : {ttHTML, ttOpenOffice, ttFO, ttExcel, ttPDF}) {
        SCOPED_TRACE(TemplateTypeSection(kind).toStdString());
        EXPECT_FALSE(list->GetSelectionList(kind).isEmpty());
        QString xsl, style;
        TTemplateOptions options;
        // The first entry of each template type resolves to a path under that folder.
        list->GetTemplateFileOptions(kind, 1, false, xsl, style, options);
        EXPECT_TRUE(xsl.startsWith(Root("Templates/"))) << xsl.toStdString();
    }
    // The shipped file keeps the built-in autosave defaults.
    EXPECT_EQ(config->AttivaSalvaAuto(), 1);
    EXPECT_EQ(config->IntervalloSalvaAuto(), 3);
}
