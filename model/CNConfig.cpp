/*
 * Holds the config, the user registry and the template catalogue in one function-local state, each
 * built by its Get accessor on first call. The four read overrides of TCNConfig call Refresh,
 * which reloads the ini lines whenever the file's modification time or size differs from the
 * stamps of the last load. TCNRegistry reads the user values once when built, and most of its
 * setters change a field and write it with an immediate sync. Country-dependent reads go through
 * GetCountrySection, which may replace the registry's country, and the catalogue's path comes from
 * that country section.
 */
#include "model/CNConfig.h"

#include "foundation/QVLibMessages.h"
#include "foundation/QVWin32.h"
#include "model/CNUtils.h"
#include "platform/gui/Themes.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSettings>

#include <array>

namespace {

// Default of "ProductWebSite": the product's address, without the scheme.
const char* const DefaultProductWebSite = "courtnote.example.org";

// One stored value name and its default colour; ColorDefaults is indexed by TColorAttribute, so
// its entries must stay in the enum's order.
struct TColorDefault {
    const char* ValueName;
    TColor Color;
};
// In role order (TColorAttribute).
constexpr std::array<TColorDefault, caFoul + 1> ColorDefaults{{
    {"ColorNeutral", 12632256},
    {"ColorOK", 39168},
    {"ColorKO", 255},
    {"ColorPerc", 16776960},
    {"ColorPositive", 46848},
    {"ColorNegative", 5197823},
    {"ColorTotal", 1490665},
    {"ColorPosition", 6381921},
    {"ColorScore", 65535},
    {"ColorTime", 8421376},
    {"ColorFoul", 0},
}};

// Order in which a reset writes the colours.
constexpr std::array<TColorAttribute, caFoul + 1> ColorWriteOrder{
    caNeutral, caOK,       caKO,    caPerc, caPositive, caNegative,
    caTotal,   caPosition, caScore, caTime, caFoul};

// Shared by the Get accessors and FreeCNSettings; each pointer stays null until its accessor is
// first called.
struct TSettingsState {
    std::unique_ptr<TCNConfig> Config;
    std::unique_ptr<TCNRegistry> Registry;
    std::unique_ptr<TCNTemplateList> TemplateList;
    TStringList Countries; // the "Countries" entries, read once per run
};

// A function-local static is built on its first call, so the state exists before any accessor uses
// it, whatever the order of static initialization.
TSettingsState& Settings() {
    static TSettingsState state;
    return state;
}

// Settings and stored values may hold "\"; inside the program folders use "/".
QString ToSlashes(QString path) {
    // The parameter is a copy, so the caller's string is unchanged; e.g. "a\b/c" becomes "a/b/c".
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString WithTrailingSlash(const QString& folder) {
    // An empty folder becomes "/".
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString IconFontName() {
    // The font database is queried only when the application object is a QGuiApplication; a
    // console run, or no application at all, gets the fixed family.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return QStringLiteral("Sans Serif");
}

} // namespace

QString TemplateTypeSection(TTemplateType type) {
    switch (type) {
    case ttHTML:
        return QStringLiteral("HTML");
    case ttOpenOffice:
        return QStringLiteral("OpenOffice");
    case ttFO:
        return QStringLiteral("FO");
    case ttExcel:
        return QStringLiteral("Excel");
    case ttPDF:
        return QStringLiteral("PDF");
    }
    // A value outside the five kinds gives an empty section name.
    return QString();
}

// ---------------------------------------------------------------------------
// TCNConfig

TCNConfig::TCNConfig(const QString& fileName) : TIniFile(fileName) {
    // Loads the file's lines at once, so the object can be read as soon as it is built.
    Refresh();
}

void TCNConfig::Refresh() const {
    // The file is the installer's or the user's; whatever they change there
    // applies at the next read, as with a file read on every access.
    const QFileInfo info(FileName());
    const bool exists = info.exists();
    const QDateTime time = exists ? info.lastModified() : QDateTime();
    const qint64 size = exists ? info.size() : -1;
    // A missing file stamps as an invalid time and size -1, which equal the initial stamps, so a
    // file missing from the start leaves the strings untouched.
    if (time == FStampTime && size == FStampSize)
        return;
    FStampTime = time;
    FStampSize = size;
    QStringList lines;
    QFile file(FileName());
    // If the file is gone or cannot be opened, lines stays empty and the cached contents are
    // cleared; the new stamps stop further reloads until the file changes again.
    if (exists && file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // A UTF-8 byte order mark is dropped so the first line is read as written.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // CRLF, LF or CR each end a line; CRLF comes first in the pattern, so it counts as one
        // break, not two.
        lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    }
    // The in-memory copy is a cache of the file: refreshing it is no change.
    const_cast<TCNConfig*>(this)->SetStrings(lines);
}

QString TCNConfig::ReadString(const QString& section, const QString& ident,
                              const QString& def) const {
    // Each of the four read overrides refreshes first, so a value edited in the file is seen by
    // the next read.
    Refresh();
    return TIniFile::ReadString(section, ident, def);
}

void TCNConfig::ReadSection(const QString& section, QStringList& idents) const {
    Refresh();
    TIniFile::ReadSection(section, idents);
}

void TCNConfig::ReadSections(QStringList& sections) const {
    Refresh();
    TIniFile::ReadSections(sections);
}

void TCNConfig::ReadSectionValues(const QString& section, QStringList& lines) const {
    Refresh();
    TIniFile::ReadSectionValues(section, lines);
}

int TCNConfig::AttivaSalvaAuto() {
    return ReadInteger(QStringLiteral("General"), QStringLiteral("AutoSave"), 1);
}

int TCNConfig::IntervalloSalvaAuto() {
    return ReadInteger(QStringLiteral("General"), QStringLiteral("AutoSaveSeconds"), 3);
}

QString TCNConfig::ProductWebSite() {
    return ReadString(QStringLiteral("General"), QStringLiteral("ProductWebSite"),
                      QString::fromLatin1(DefaultProductWebSite));
}

QString TCNConfig::EMailSupport() {
    return ReadString(QStringLiteral("General"), QStringLiteral("EmailSupport"), QString());
}

int TCNConfig::MappaTiro_PercDimTiro() {
    return ReadInteger(QStringLiteral("ShootingMap"), QStringLiteral("ShootPictureSize"), 4);
}

int TCNConfig::MappaTiro_PercDimTiroWEB() {
    return ReadInteger(QStringLiteral("ShootingMap"), QStringLiteral("WebShootPictureSize"), 8);
}

int TCNConfig::MappaTiro_PercDimTiroPlayer() {
    return ReadInteger(QStringLiteral("ShootingMap"), QStringLiteral("PlayerShootPictureSize"), 10);
}

int TCNConfig::MappaTiro_RitardoConferma() {
    return ReadInteger(QStringLiteral("ShootingMap"), QStringLiteral("SleepConfirm"), 500);
}

QString TCNConfig::AppLanguage() {
    // Goes through GetCountrySection, which may reset the stored country before the read.
    return ReadString(GetCountrySection(), QStringLiteral("AppLanguage"), QStringLiteral("ENG"));
}

QString TCNConfig::AppLanguageDesc() {
    return ReadString(GetCountrySection(), QStringLiteral("AppLanguageDesc"), QString());
}

QString TCNConfig::ExpandedFolder(const QString& path) {
    // Expands the path's macros, turns backslashes into slashes and appends "/" unless one is
    // already there.
    return WithTrailingSlash(ToSlashes(ExpandPathMacros(nullptr, path)));
}

QString TCNConfig::TemplatePathDelim() {
    // The default is used when the country section has no "TemplatesPath".
    return ExpandedFolder(ReadString(GetCountrySection(), QStringLiteral("TemplatesPath"),
                                     QStringLiteral("{app}\\..\\Templates\\USA")));
}

QString TCNConfig::HelpPathDelim() {
    return ExpandedFolder(ReadString(GetCountrySection(), QStringLiteral("HelpPath"),
                                     QStringLiteral("{app}\\..\\Help\\ENG")));
}

QString TCNConfig::ImagesPathDelim() {
    return ExpandedFolder(QStringLiteral("{app}\\..\\Images"));
}

QString TCNConfig::DesktopImagesPathDelim() {
    // The country code is appended to the images folder and passed through the expansion again for
    // the trailing slash; e.g. country "ITA" gives the images folder plus "ITA/".
    return ExpandedFolder(ImagesPathDelim() + GetCNRegistry()->Country());
}

QString TCNConfig::LicenseFile() {
    // Only the exact code "ITA" picks the Italian file; every other language gets the English one.
    const bool italian = AppLanguage() == QLatin1String("ITA");
    return GetSetupPath() +
           (italian ? QStringLiteral("Licenza_CN_ITA.rtf") : QStringLiteral("License_CN_ENG.rtf"));
}

QString TCNConfig::DefaultCountry() {
    const QString locale = GetUserLocaleName();
    // The comparisons are exact and case-sensitive, so "it-CH" or "en-GB" falls to "EUR".
    if (locale == QLatin1String("it-IT"))
        return QStringLiteral("ITA");
    if (locale == QLatin1String("en-US"))
        return QStringLiteral("USA");
    return QStringLiteral("EUR");
}

TColor TCNConfig::GetColorByAttribute(int colorAttribute) {
    // The registry maps a value outside the roles to the neutral colour.
    return GetCNRegistry()->ColorOf(colorAttribute);
}

QString TCNConfig::GetCountrySection() {
    TCNRegistry* registry = GetCNRegistry();
    const QString section = QStringLiteral("Country_") + registry->Country();
    if (SectionExists(section))
        return section;
    // A country without settings falls back to the locale's, for good.
    registry->SetCountry(DefaultCountry());
    // The fallback section is returned without checking that it exists; e.g. a country with no
    // section under locale de-DE becomes "EUR", and "Country_EUR" is returned either way.
    return QStringLiteral("Country_") + registry->Country();
}

namespace {

void LoadCountries(TCNConfig& config, TStringList& countries) {
    QStringList lines;
    // Reads the "Countries" section's lines, each "code=name", through the refreshing override.
    config.ReadSectionValues(QStringLiteral("Countries"), lines);
    countries.SetFromQStringList(lines);
}

int SelectedCountryIndex(const TStringList& countries) {
    const QString country = GetCNRegistry()->Country();
    int index = 0;
    // Names are compared ignoring case; with several matches the last one wins, and with none, or
    // an empty list, the index is 0.
    for (int i = 0; i < countries.Count(); ++i)
        if (SameText(countries.Names(i), country))
            index = i;
    return index;
}

} // namespace

void TCNConfig::GetCountrySelectionList(int& index, QString& text) {
    // Shares the cached list with GetCountrySelectionStringList: whichever of the two loads it
    // first fixes the line format, so after that call this text shows "language - name" values.
    TStringList& countries = Settings().Countries;
    if (countries.Count() == 0)
        LoadCountries(*this, countries);
    QStringList names;
    for (int i = 0; i < countries.Count(); ++i)
        names << countries.ValueFromIndex(i);
    // Lines are joined with CRLF; an empty list gives an empty text.
    text = names.join(QStringLiteral("\r\n"));
    index = SelectedCountryIndex(countries);
}

TStringList* TCNConfig::GetCountrySelectionStringList(int& index) {
    TStringList& countries = Settings().Countries;
    // Lines are rewritten only when this call loads the list; a list already loaded by
    // GetCountrySelectionList keeps its "code=name" lines.
    if (countries.Count() == 0) {
        LoadCountries(*this, countries);
        for (int i = 0; i < countries.Count(); ++i) {
            const QString code = countries.Names(i);
            const QString language = ReadString(QStringLiteral("Country_") + code,
                                                QStringLiteral("AppLanguageDesc"), QString());
            // e.g. "ITA=Italy" with an AppLanguageDesc of "Italian" becomes "ITA=Italian - Italy".
            countries.SetStrings(i, code + countries.NameValueSeparator() + language +
                                        QStringLiteral(" - ") + countries.ValueFromIndex(i));
        }
    }
    index = SelectedCountryIndex(countries);
    // The returned list is the shared cache itself, owned by the settings state; it lives until
    // FreeCNSettings, and changes to it are seen by every other country call.
    return &countries;
}

QString TCNConfig::GetCountryId(int index) {
    // Reads only the cache, so a selection-list call must have filled it first; the index is a
    // position in that list.
    return Settings().Countries.Names(index);
}

// ---------------------------------------------------------------------------
// TCNRegistry

TCNRegistry::TCNRegistry()
    : FSettings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Velmar"),
                                            QStringLiteral("Courtnote"))) {
    QSettings& s = *FSettings;
    auto has = [&](const char* name) { return s.contains(QLatin1String(name)); };

    // Each value is read only when stored; otherwise the field keeps its in-class default.
    if (has("HistoryFiles"))
        FHistoryFiles.SetText(s.value(QStringLiteral("HistoryFiles")).toString());
    FCountry = has("Country") ? s.value(QStringLiteral("Country")).toString()
                              : GetCNConfig()->DefaultCountry();
    if (has("DefaultWorkingPath"))
        FDefaultWorkingPath = s.value(QStringLiteral("DefaultWorkingPath")).toString();
    if (has("ShootPictureDifferentColors"))
        FColoriDiversi = s.value(QStringLiteral("ShootPictureDifferentColors")).toBool();
    if (has("ShootMapFullScreen"))
        FFullScreen = s.value(QStringLiteral("ShootMapFullScreen")).toBool();
    auto readInt = [&](const char* name, int& field) {
        // A missing key, or a value that does not convert to an integer, leaves the field at its
        // current value.
        if (!has(name))
            return;
        bool ok = false;
        const int v = s.value(QLatin1String(name)).toInt(&ok);
        if (ok)
            field = v;
    };
    readInt("ShootSimbolSize", FSimbolSize);
    readInt("ShootMapLeft", FLeft);
    readInt("ShootMapTop", FTop);
    readInt("ShootMapHeight", FHeight);
    readInt("ShootMapWidth", FWidth);

    FFont.setFamily(has("Font") ? s.value(QStringLiteral("Font")).toString() : IconFontName());
    int height = -14;
    // The stored height counts only together with a stored family; without one, -14 is kept.
    if (has("Font"))
        readInt("FontHeight", height);
    SetFontHeight(height);

    FStyleName = has("Style") ? s.value(QStringLiteral("Style")).toString() : DefaultStyleName();

    // Defaults are set first, without writing, so each stored colour then overrides only its own
    // role.
    ResetDefaultColors(false);
    for (int role = caNeutral; role <= caFoul; ++role) {
        int value = FColors[role];
        // Uses the value names that SetColor writes, so a stored colour is read back under the
        // same key.
        readInt(ColorDefaults[std::size_t(role)].ValueName, value);
        FColors[role] = value;
    }
}

TCNRegistry::~TCNRegistry() = default;

bool TCNRegistry::HasStyle() const {
    return FSettings->contains(QStringLiteral("Style"));
}

void TCNRegistry::Write(const char* name, const QVariant& value) {
    FSettings->setValue(QLatin1String(name), value);
    // Syncing on each write makes every change reach storage before the setter returns.
    FSettings->sync();
}

void TCNRegistry::AddHistoryFile(const QString& fileName, int maximum) {
    // File names that differ only by letter case name different files.
    const int existing = int(FHistoryFiles.ToQStringList().indexOf(fileName));
    if (existing >= 0)
        FHistoryFiles.Delete(existing);
    FHistoryFiles.Insert(0, fileName);
    // At most one entry, the last, is removed per call; e.g. maximum 5 with 6 names after the
    // insertion drops the sixth.
    if (FHistoryFiles.Count() > maximum)
        FHistoryFiles.Delete(FHistoryFiles.Count() - 1);
    Write("HistoryFiles", FHistoryFiles.Text());
}

void TCNRegistry::SetCountry(const QString& value) {
    // Setting the current value writes nothing; the other setters below, except SetStyleName and
    // SetColor, follow the same rule.
    if (value == FCountry)
        return;
    FCountry = value;
    Write("Country", value);
}

void TCNRegistry::SetDefaultWorkingPath(const QString& value) {
    if (value == FDefaultWorkingPath)
        return;
    FDefaultWorkingPath = value;
    Write("DefaultWorkingPath", value);
}

void TCNRegistry::SetMappaTiro_ColoriDiversi(bool value) {
    if (value == FColoriDiversi)
        return;
    FColoriDiversi = value;
    Write("ShootPictureDifferentColors", value);
}

void TCNRegistry::SetMappaTiro_FullScreen(bool value) {
    if (value == FFullScreen)
        return;
    FFullScreen = value;
    Write("ShootMapFullScreen", value);
}

void TCNRegistry::SetMappaTiro_SimbolSize(int value) {
    if (value == FSimbolSize)
        return;
    FSimbolSize = value;
    Write("ShootSimbolSize", value);
}

void TCNRegistry::SetMappaTiro_Left(int value) {
    if (value == FLeft)
        return;
    FLeft = value;
    Write("ShootMapLeft", value);
}

void TCNRegistry::SetMappaTiro_Top(int value) {
    if (value == FTop)
        return;
    FTop = value;
    Write("ShootMapTop", value);
}

void TCNRegistry::SetMappaTiro_Height(int value) {
    if (value == FHeight)
        return;
    FHeight = value;
    Write("ShootMapHeight", value);
}

void TCNRegistry::SetMappaTiro_Width(int value) {
    if (value == FWidth)
        return;
    FWidth = value;
    Write("ShootMapWidth", value);
}

void TCNRegistry::SetFontHeight(int value) {
    FFontHeight = value;
    // A negative height is the character height in pixels at 96 pixels per
    // inch; a positive one the cell height, of which the character takes most.
    const int pixels = value < 0 ? -value : value * 3 / 4;
    // A height of 0 or 1 yields 0 pixels and keeps the font's current size, while FFontHeight
    // still changes and is saved.
    if (pixels > 0)
        FFont.setPixelSize(pixels);
}

// Writes family and height together with one sync; the font colour is not stored.
void TCNRegistry::SaveFont() {
    FSettings->setValue(QStringLiteral("Font"), FFont.family());
    FSettings->setValue(QStringLiteral("FontHeight"), FFontHeight);
    FSettings->sync();
}

void TCNRegistry::SetStyleName(const QString& value) {
    // Writes even when the name is unchanged.
    FStyleName = value;
    Write("Style", value);
}

TColor TCNRegistry::ColorOf(int colorAttribute) const {
    // Any value outside the eleven roles, e.g. -1 or 11, gets the neutral colour instead of
    // reading past the array.
    if (colorAttribute < caNeutral || colorAttribute > caFoul)
        return FColors[caNeutral];
    return FColors[colorAttribute];
}

void TCNRegistry::SetColor(TColorAttribute role, TColor value) {
    FColors[role] = value;
    // The colour is stored as an int under its role's value name.
    Write(ColorDefaults[std::size_t(role)].ValueName, int(value));
}

void TCNRegistry::ResetDefaultColors(bool write) {
    for (int role = caNeutral; role <= caFoul; ++role)
        FColors[role] = ColorDefaults[std::size_t(role)].Color;
    // Without write only the fields change, as in the constructor; with write each colour goes
    // through SetColor, one synced write per role.
    if (!write)
        return;
    for (TColorAttribute role : ColorWriteOrder)
        SetColor(role, ColorDefaults[std::size_t(role)].Color);
}

// ---------------------------------------------------------------------------
// TCNTemplateList

TCNTemplateList::TCNTemplateList(const QString& fileName) : TIniFile(fileName) {}

QString TCNTemplateList::GetSelectionList(TTemplateType kind) {
    QStringList entries;
    ReadSectionValues(TemplateTypeSection(kind), entries);
    QStringList texts;
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // An entry is split at its first '='; e.g. "1=Report" reads "Desc" from section "Report",
        // and an entry without '=' reads from an empty section name.
        const QString section = eq >= 0 ? entry.mid(eq + 1) : QString();
        texts << ReadString(section, QStringLiteral("Desc"), QString());
    }
    // An entry whose section has no "Desc" still adds an empty line, so line positions follow the
    // catalogue's order.
    return texts.join(QStringLiteral("\r\n"));
}

QString TCNTemplateList::ExpandTemplateMacro(const QString& text) {
    if (!text.contains(QLatin1String("{template}"), Qt::CaseInsensitive))
        return ToSlashes(text);
    QString result = text;
    // The macro is written "{Template}\" by the designed catalogue, "{Template}/" here too.
    int at = -1;
    // Both spellings are searched ignoring case and only the earlier one is replaced, once; a
    // macro not followed by a separator stays in place.
    for (const char* macro : {"{Template}\\", "{Template}/"}) {
        const int i = result.indexOf(QLatin1String(macro), 0, Qt::CaseInsensitive);
        if (i >= 0 && (at < 0 || i < at))
            at = i;
    }
    if (at >= 0)
        result.replace(at, int(qstrlen("{Template}\\")), GetCNConfig()->TemplatePathDelim());
    return ToSlashes(result);
}

void TCNTemplateList::GetTemplateFileOptions(TTemplateType templateType, int id, bool doubleTeam,
                                             QString& xslTemplateFileName, QString& styleFileName,
                                             TTemplateOptions& templateOptions) {
    xslTemplateFileName.clear();
    styleFileName.clear();
    // The kind's section maps the id, as a key, to the template's own section; an unknown id gives
    // an empty section name.
    const QString section =
        ReadString(TemplateTypeSection(templateType), QString::number(id), QString());
    // The template file name is expanded even when empty, which gives an empty string; the style
    // name is expanded only when set.
    xslTemplateFileName = ExpandTemplateMacro(ReadString(
        section, doubleTeam ? QStringLiteral("FileNameDoubleTeam") : QStringLiteral("FileName"),
        QString()));
    styleFileName = ReadString(section, QStringLiteral("StyleFileName"), QString());
    if (!styleFileName.isEmpty())
        styleFileName = ExpandTemplateMacro(styleFileName);
    // Options are cleared first, so flags never carry over from an earlier call.
    templateOptions = {};
    if (ReadBool(section, QStringLiteral("UseTeamMap"), false))
        templateOptions |= tsTeam;
    if (ReadBool(section, QStringLiteral("UsePlayerMap"), false))
        templateOptions |= tsPlayer;
    if (ReadBool(section, QStringLiteral("CustomProducer"), false))
        templateOptions |= tsCustomProducer;
}

QString TCNTemplateList::GetStringSetting(const QString& section, const QString& key) {
    return ReadString(section, key, QString());
}

// ---------------------------------------------------------------------------

TCNConfig* GetCNConfig() {
    TSettingsState& st = Settings();
    if (!st.Config)
        st.Config = std::make_unique<TCNConfig>(ProgramFolder() + QStringLiteral("/Courtnote.ini"));
    return st.Config.get();
}

TCNRegistry* GetCNRegistry() {
    TSettingsState& st = Settings();
    if (!st.Registry)
        st.Registry = std::make_unique<TCNRegistry>();
    return st.Registry.get();
}

TCNTemplateList* GetCNTemplateList() {
    TSettingsState& st = Settings();
    if (!st.TemplateList) {
        // The catalogue path comes from the country section current at the first successful call;
        // a later country change does not switch catalogues until FreeCNSettings.
        const QString fileName =
            GetCNConfig()->TemplatePathDelim() + QStringLiteral("TemplateList.ini");
        if (!QFileInfo::exists(fileName))
            throw EInOutError(Format(FILE_NOT_FOUND(), {fileName}));
        st.TemplateList = std::make_unique<TCNTemplateList>(fileName);
    }
    return st.TemplateList.get();
}

void FreeCNSettings() {
    TSettingsState& st = Settings();
    st.TemplateList.reset();
    st.Registry.reset();
    st.Config.reset();
    // The country cache is emptied too, so the next selection-list call reloads it from the new
    // config.
    st.Countries.Clear();
}

void InitializeCNConfig() {
    // The program draws panels and frames without raised bevels.
    SetFlatBevels(true);
}
