#pragma once

// The program's configuration: TCNConfig over "Courtnote.ini" beside the
// program (read only, read again whenever the file changed), TCNRegistry over
// the user's own values (written the moment they change), TCNTemplateList over
// the catalogue of export templates "TemplateList.ini". Each is created on
// first use and kept until the program ends.

#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QDateTime>
#include <QFlags>
#include <QFont>
#include <QString>

#include <memory>

class QSettings;

// Colour roles of the live views.
enum TColorAttribute {
    caNeutral,
    caOK,
    caKO,
    caPerc,
    caPositive,
    caNegative,
    caTotal,
    caPosition,
    caScore,
    caTime,
    caFoul,
};

// Kinds of export template, named as their catalogue sections.
enum TTemplateType { ttHTML, ttOpenOffice, ttFO, ttExcel, ttPDF };

enum TTemplateOption {
    tsTeam = 0x1,           // the export needs team shot-map pictures
    tsPlayer = 0x2,         // ... player shot-map pictures
    tsCustomProducer = 0x4, // the template is filled by a producer of its own
};
Q_DECLARE_FLAGS(TTemplateOptions, TTemplateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTemplateOptions)

// The catalogue section of a template kind ("HTML", "OpenOffice", "FO", "Excel", "PDF").
QString TemplateTypeSection(TTemplateType type);

// ---------------------------------------------------------------------------

class TCNConfig : public TIniFile {
public:
    explicit TCNConfig(const QString& fileName);

    // The full name of the game file now open (not stored).
    QString NomeFile;

    // "General"
    int AttivaSalvaAuto();
    int IntervalloSalvaAuto();
    QString ProductWebSite();
    QString EMailSupport();
    // "ShootingMap"
    int MappaTiro_PercDimTiro();
    int MappaTiro_PercDimTiroWEB();
    int MappaTiro_PercDimTiroPlayer();
    int MappaTiro_RitardoConferma();

    // The selected country's section ("Country_" + code).
    QString AppLanguage();
    QString AppLanguageDesc();
    // Folders with their macros expanded, each ending with "/".
    QString TemplatePathDelim();
    QString HelpPathDelim();
    QString ImagesPathDelim();
    QString DesktopImagesPathDelim();
    // The licence agreement the About dialog shows.
    QString LicenseFile();
    // "ITA" for it-IT, "USA" for en-US, "EUR" for any other locale.
    QString DefaultCountry();

    TColor GetColorByAttribute(int colorAttribute);
    QString GetCountrySection();
    // The countries' names, one per line, and the position of the selected one.
    void GetCountrySelectionList(int& index, QString& text);
    // The countries as "code=language - name" lines, and the position of the selected one.
    TStringList* GetCountrySelectionStringList(int& index);
    QString GetCountryId(int index);

    QString ReadString(const QString& section, const QString& ident,
                       const QString& def) const override;
    void ReadSection(const QString& section, QStringList& idents) const override;
    void ReadSections(QStringList& sections) const override;
    void ReadSectionValues(const QString& section, QStringList& lines) const override;

private:
    mutable QDateTime FStampTime;
    mutable qint64 FStampSize = -1;
    void Refresh() const;
    QString ExpandedFolder(const QString& path);
};

// ---------------------------------------------------------------------------

class TCNRegistry : public TObject {
public:
    // Opens the user's settings (QSettings "Velmar" / "Courtnote") and reads
    // every value, or its default.
    TCNRegistry();
    ~TCNRegistry() override;

    TStringList& HistoryFiles() { return FHistoryFiles; }
    // Moves or inserts the file first, keeps at most maximum, writes the list.
    void AddHistoryFile(const QString& fileName, int maximum);

    QString Country() const { return FCountry; }
    void SetCountry(const QString& value);
    QString DefaultWorkingPath() const { return FDefaultWorkingPath; }
    void SetDefaultWorkingPath(const QString& value);
    bool MappaTiro_ColoriDiversi() const { return FColoriDiversi; }
    void SetMappaTiro_ColoriDiversi(bool value);
    bool MappaTiro_FullScreen() const { return FFullScreen; }
    void SetMappaTiro_FullScreen(bool value);
    int MappaTiro_SimbolSize() const { return FSimbolSize; }
    void SetMappaTiro_SimbolSize(int value);
    int MappaTiro_Left() const { return FLeft; }
    void SetMappaTiro_Left(int value);
    int MappaTiro_Top() const { return FTop; }
    void SetMappaTiro_Top(int value);
    int MappaTiro_Height() const { return FHeight; }
    void SetMappaTiro_Height(int value);
    int MappaTiro_Width() const { return FWidth; }
    void SetMappaTiro_Width(int value);

    // The user's font: family, height in the designed sense (negative: the
    // character height in pixels at 96 pixels per inch) and colour.
    QFont& Font() { return FFont; }
    int FontHeight() const { return FFontHeight; }
    void SetFontHeight(int value);
    TColor FontColor() const { return FFontColor; }
    void SaveFont();

    // The style of a first start, and of a stored style that is not one of ours.
    static QString DefaultStyleName() { return QStringLiteral("Windows10 BlackPearl"); }
    QString StyleName() const { return FStyleName; }
    void SetStyleName(const QString& value);
    // Whether a style was ever stored (else StyleName is the default).
    bool HasStyle() const;

    TColor OKColor() const { return FColors[caOK]; }
    TColor KOColor() const { return FColors[caKO]; }
    TColor PercColor() const { return FColors[caPerc]; }
    TColor PositiveColor() const { return FColors[caPositive]; }
    TColor NegativeColor() const { return FColors[caNegative]; }
    TColor TotalColor() const { return FColors[caTotal]; }
    TColor PositionColor() const { return FColors[caPosition]; }
    TColor ScoreColor() const { return FColors[caScore]; }
    TColor TimeColor() const { return FColors[caTime]; }
    TColor FoulColor() const { return FColors[caFoul]; }
    TColor NeutralColor() const { return FColors[caNeutral]; }
    void SetOKColor(TColor value) { SetColor(caOK, value); }
    void SetKOColor(TColor value) { SetColor(caKO, value); }
    void SetPercColor(TColor value) { SetColor(caPerc, value); }
    void SetPositiveColor(TColor value) { SetColor(caPositive, value); }
    void SetNegativeColor(TColor value) { SetColor(caNegative, value); }
    void SetTotalColor(TColor value) { SetColor(caTotal, value); }
    void SetPositionColor(TColor value) { SetColor(caPosition, value); }
    void SetScoreColor(TColor value) { SetColor(caScore, value); }
    void SetTimeColor(TColor value) { SetColor(caTime, value); }
    void SetFoulColor(TColor value) { SetColor(caFoul, value); }
    void SetNeutralColor(TColor value) { SetColor(caNeutral, value); }
    // The colour of a role; neutral for a value outside the roles.
    TColor ColorOf(int colorAttribute) const;
    // Sets the eleven colours to their defaults; with write, writes each of them.
    void ResetDefaultColors(bool write);

private:
    std::unique_ptr<QSettings> FSettings;
    TStringList FHistoryFiles;
    QString FCountry;
    QString FDefaultWorkingPath;
    bool FColoriDiversi = false;
    bool FFullScreen = false;
    int FSimbolSize = 1;
    int FLeft = 100;
    int FTop = 30;
    int FHeight = 600;
    int FWidth = 800;
    QFont FFont;
    int FFontHeight = -14;
    TColor FFontColor = clWindowText;
    QString FStyleName;
    TColor FColors[caFoul + 1] = {};

    void SetColor(TColorAttribute role, TColor value);
    void Write(const char* name, const QVariant& value);
};

// ---------------------------------------------------------------------------

class TCNTemplateList : public TIniFile {
public:
    explicit TCNTemplateList(const QString& fileName);

    // The "Desc" of every template of the kind, in catalogue order, one per line.
    QString GetSelectionList(TTemplateType kind);
    // The files and options of template Id (1-based) of a kind.
    void GetTemplateFileOptions(TTemplateType templateType, int id, bool doubleTeam,
                                QString& xslTemplateFileName, QString& styleFileName,
                                TTemplateOptions& templateOptions);
    QString GetStringSetting(const QString& section, const QString& key);
    // Replaces a leading "{Template}\" (any letter case) with the templates folder.
    QString ExpandTemplateMacro(const QString& text);
};

TCNConfig* GetCNConfig();
TCNRegistry* GetCNRegistry();
// Raises EInOutError (FILE_NOT_FOUND) when the catalogue is missing, on every call.
TCNTemplateList* GetCNTemplateList();

// Frees the three objects and the country list (the program's end); the next
// use creates them again. Tests call it between cases.
void FreeCNSettings();

// The module's start (made by the program's start-up): the program draws
// panels and frames with flat bevels.
void InitializeCNConfig();
