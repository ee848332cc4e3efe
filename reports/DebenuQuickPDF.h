#pragma once

// The PDF export: the values of a game written onto a ready PDF form (the base
// PDF) where a layout file says, giving a new PDF beside the game file.

#include "platform/pdf/PDFLibrary.h"
#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QString>

#include <memory>

class TCNGame;
struct TLayoutNode;

// The ordinals are what the library receives; layout files name the values
// without their prefixes ("Helvetica", "Center", "TopNoWrap").
enum class TPDFStandardFont {
    sfCourier,
    sfCourierBold,
    sfCourierBoldOblique,
    sfCourierOblique,
    sfHelvetica,
    sfHelveticaBold,
    sfHelveticaBoldOblique,
    sfHelveticaOblique,
    sfTimesRoman,
    sfTimesBold,
    sfTimesItalic,
    sfTimesBoldItalic,
    sfSymbol,
    sfZapfDingbats
};
enum class TPDFTextAlign {
    taLeft,
    taCenter,
    taRight,
    taJustified,
    taForcejustified,
    taLastlinejustified
};
enum class TPDFVertAlign { vaCenter, vaTop, vaBottom, vaCenterNoWrap, vaTopNoWrap, vaBottomNoWrap };

// 32 bits: alpha in the top byte, then red, green and blue.
using TAlphaColor = quint32;

COURTNOTE_EXCEPTION(EMergePDFError, Exception)

// The text of a library error code; an unknown code gives the "unknown" text.
QString MergePDFErrorText(int code);

// The PDF date of a local date-time: "D:yyyymmddhhmmss" and the offset of the
// computer's time zone at that date, daylight saving included: "+01'00'",
// "+05'30'", "-10'00'", "Z00'00'".
QString PDFDateText(TDateTime value);

class TMergePDFEngine : public QObject {
public:
    explicit TMergePDFEngine(QObject* owner = nullptr);
    ~TMergePDFEngine() override;

    // Creates the library object when there is none yet; EMergePDFError when that fails.
    void CheckEngineAvailable();
    // Writes aFileName from the base PDF as the layout file directs, with the
    // game; aPartitaPath is the game file's folder, where pictures are found.
    void MergePDF(const QString& aFileName, const QString& aLayoutFileName,
                  const QString& aBaseFileName, TCNGame* aPartita, const QString& aPartitaPath);

private:
    struct TFont {
        int Number = int(TPDFStandardFont::sfCourier);
        double Size = 10.0;
        TAlphaColor Color = 0xFF000000;
    };

    TCNGame* FPartita = nullptr;
    QString FPartitaPath;
    QString FLayoutFileName;
    std::unique_ptr<TPDFLibrary> FLibrary;
    TFont FDefaultFont;
    int FPageHeight = 0;

    TPDFLibrary& Library();
    void Check(int result, const QString& fileName = {});
    // EMergePDFError when the user stopped the export.
    void CheckNotStopped();
    QString Expand(const QString& text) const;
    TFont ReadFont(const TLayoutNode* node) const;
    void ApplyFont(const TFont& font);
    void SetInformation(const TLayoutNode& information);
    void DrawImage(const TLayoutNode& item);
    void DrawText(const TLayoutNode& item);
    void DrawQRCode(const TLayoutNode& item);
    void DrawTextBox(const TLayoutNode& item);
    void GetPosition(const TLayoutNode& item, int& x, int& y) const;
};

// Raises EMergePDFError when the PDF library cannot be used.
void CheckPDFEngineAvailable();
// Merges the game onto PDF template templateIndex (0-based, in the catalogue's
// list) and opens the result.
void ExportGameToPDF(TCNGame* game, const QString& gameFileName, int templateIndex);
