#pragma once

// Pictures that reach the program as streams whose format nobody names: the
// format is recognised from the first bytes, a table says which graphic class
// loads which format, and Qt's image readers do the decoding. Also file-dialog
// filters for the loadable formats and a few colour and bitmap routines.

#include "foundation/QVDateTimeUtils.h" // ColorToHex, HexToColor
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

// A picture that its reader could not decode.
COURTNOTE_EXCEPTION(EInvalidGraphic, Exception)

class TGraphic;

// A graphic class: its name and how to make an empty object of it.
struct TGraphicClassInfo {
    const char* Name;
    std::unique_ptr<TGraphic> (*Create)();
};
using TGraphicClass = const TGraphicClassInfo*;

// A raster picture held as a QImage.
class TGraphic : public TObject {
public:
    QString ClassName() const override;
    virtual TGraphicClass GraphicClass() const = 0;

    // Decodes everything from the stream's position to its end; raises
    // EInvalidGraphic when the bytes are not a picture of this class's format.
    void LoadFromStream(TStream& stream);
    std::unique_ptr<TGraphic> Clone() const;

    bool Empty() const { return FImage.isNull(); }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image) { FImage = image; }

protected:
    // The name of the Qt image format that reads this class ("bmp", "png", ...).
    virtual QByteArray ReaderFormat() const = 0;

private:
    QImage FImage;
};

// The class of a graphic: GraphicClass(), ReaderFormat() and StaticClass().
template <class T> class TGraphicOf : public TGraphic {
public:
    static TGraphicClass StaticClass() {
        static const TGraphicClassInfo info{
            T::ClassNameText, []() -> std::unique_ptr<TGraphic> { return std::make_unique<T>(); }};
        return &info;
    }
    TGraphicClass GraphicClass() const override { return StaticClass(); }

protected:
    QByteArray ReaderFormat() const override { return QByteArray(T::ReaderFormatText); }
};

class TBitmap : public TGraphicOf<TBitmap> {
public:
    static constexpr const char* ClassNameText = "TBitmap";
    static constexpr const char* ReaderFormatText = "bmp";
};

class TIcon : public TGraphicOf<TIcon> {
public:
    static constexpr const char* ClassNameText = "TIcon";
    static constexpr const char* ReaderFormatText = "ico";
};

// What an image shows: one graphic or none.
class TPicture : public TObject {
public:
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { FGraphic = std::move(graphic); }
    // Takes a copy of the graphic (none clears the picture).
    void Assign(const TGraphic* graphic);
    void Clear() { FGraphic.reset(); }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

private:
    std::unique_ptr<TGraphic> FGraphic;
};

// Picture format codes, one byte each.
using TPictureFormat = std::uint8_t;
constexpr TPictureFormat pfNone = 0;
constexpr TPictureFormat pfBitmap = 1;
constexpr TPictureFormat pfTIFF = 2;
constexpr TPictureFormat pfJPEG = 3;
constexpr TPictureFormat pfPNG = 4;
constexpr TPictureFormat pfDCX = 5;
constexpr TPictureFormat pfPCX = 6;
constexpr TPictureFormat pfMetafile = 7;
constexpr TPictureFormat pfGIF = 8;
constexpr TPictureFormat pfIcon = 9;
constexpr int PictureFormatCount = 10;

// The format of the picture at the start of the stream (pfNone for no
// stream). The stream is left at its start, except behind a graphic-field
// header, where it is left just behind the header's eight bytes.
TPictureFormat DetectPictureFormat(TStream* stream);

TGraphicClass GetGraphicClassOfFormat(TPictureFormat format);
void RegisterGraphicClass(TPictureFormat format, TGraphicClass graphicClass);

// Detects the format and, when a class loads it, loads the stream into the
// picture. Returns the format. An unrecognised stream raises EComponentError
// (UNSUPPORTED_FILE) when raiseIfUnsupported is set.
TPictureFormat LoadPictureFromStream(TStream* stream, TPicture* picture, bool raiseIfUnsupported);

// ".ext", "<ext> file types|*.<ext>", "*.ext" of a format.
QString GetGraphicFileExt(TPictureFormat format);
QString GetGraphicFileFilter(TPictureFormat format);
QString GetGraphicFilePattern(TPictureFormat format);
// One filter entry per format that has a class, optionally after an entry for all of them.
QString GetGraphicFilesFilter(bool withAll);

// The custom colours handed to the colour picker: none in this program.
TStringList* GetCustomColors();

// The inverted colour, or with blackOrWhite the one of black and white that
// reads best on the colour.
TColor GetContrastColor(TColor color, bool blackOrWhite);

// Resizes the bitmap in place, its picture stretched over the new size.
void StretchBitmapTo(TBitmap* bitmap, int width, int height);
