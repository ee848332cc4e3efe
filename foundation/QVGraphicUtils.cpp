/*
 * Recognises a picture's format from the first ten bytes of a stream, looks up the graphic class
 * registered for that format in a table indexed by format code, and has that class decode the rest
 * of the stream with the Qt image reader it names. The class table is filled lazily, so both
 * lookup and registration call EnsureClassTable first; otherwise a later first fill would
 * overwrite a registration. File-dialog extensions, filters and patterns come from a parallel
 * extension table indexed by the same codes, and the combined filter lists only formats that have
 * a class. Contrast colours and bitmap stretching are standalone helpers.
 */
#include "foundation/QVGraphicUtils.h"

#include "foundation/QSGraphicSupport.h"
#include "foundation/QVCommonMessages.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <array>
#include <cstring>

namespace {

struct TFormatEntry {
    const char* Extension;
};

// Indexed by TPictureFormat code, so entries must stay in the order of the pf constants in the
// header.
constexpr std::array<TFormatEntry, PictureFormatCount> FormatTable{{
    {""},
    {"bmp"},
    {"tif"},
    {"jpg"},
    {"png"},
    {"dcx"},
    {"pcx"},
    {"emf"},
    {"gif"},
    {"ico"},
}};

// A null entry means no class loads that format, and GetGraphicFilesFilter leaves it out.
std::array<TGraphicClass, PictureFormatCount> ClassTable{};

// The table is filled once, before its first use: the bitmap and icon classes
// here, the GIF, JPEG and PNG classes by QSGraphicSupport.
void EnsureClassTable() {
    static bool started = false;
    if (started)
        return;
    // Set before the calls below, so registrations made from QSGraphicSupportStart through
    // RegisterGraphicClass re-enter here and return at once instead of recursing.
    started = true;
    ClassTable[pfBitmap] = TBitmap::StaticClass();
    ClassTable[pfIcon] = TIcon::StaticClass();
    QSGraphicSupportStart();
}

bool ValidFormat(TPictureFormat format) {
    // TPictureFormat is an unsigned byte, so only the upper bound needs checking; codes 10 to 255
    // are rejected.
    return format < PictureFormatCount;
}

QString Extension(TPictureFormat format) {
    return QLatin1String(ValidFormat(format) ? FormatTable[format].Extension : "");
}

std::unique_ptr<TStringList>& CustomColors() {
    // Nothing in this file assigns it, so GetCustomColors returns a null pointer here.
    static std::unique_ptr<TStringList> colors;
    return colors;
}

// The caller must make count bytes readable from head; DetectPictureFormat's deepest test, at
// offset 6 for four bytes, stays inside its ten-byte buffer.
bool Starts(const unsigned char* head, const char* bytes, std::size_t count) {
    return std::memcmp(head, bytes, count) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Graphics

QString TGraphic::ClassName() const {
    return QLatin1String(GraphicClass()->Name);
}

void TGraphic::LoadFromStream(TStream& stream) {
    // Reads from the current position, which DetectPictureFormat may have left at offset 8 behind
    // a graphic-field header.
    QByteArray bytes = stream.ReadBytes(-1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = ReaderFormat();
    QImageReader reader(&buffer, format);
    // The recognition table chose the class; the reader must not guess again.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(
            QStringLiteral("%1 picture is not valid: %2").arg(ClassName(), reader.errorString()));
    // Assigned only on success, so a failed load keeps the previous image.
    FImage = std::move(image);
}

std::unique_ptr<TGraphic> TGraphic::Clone() const {
    // Made through the class info, so the copy has the same dynamic class as the original.
    std::unique_ptr<TGraphic> copy = GraphicClass()->Create();
    copy->FImage = FImage;
    return copy;
}

void TPicture::Assign(const TGraphic* graphic) {
    FGraphic = graphic ? graphic->Clone() : nullptr;
}

// ---------------------------------------------------------------------------
// Formats

TPictureFormat DetectPictureFormat(TStream* stream) {
    if (!stream)
        return pfNone;
    const qint64 size = stream->Size();
    // The position is reset before and after the read, so detection ignores where the caller left
    // the stream; a stream shorter than ten bytes is pfNone.
    stream->SetPosition(0);
    unsigned char h[10] = {};
    const qint64 read = stream->Read(h, sizeof h);
    stream->SetPosition(0);
    if (read < qint64(sizeof h))
        return pfNone;

    // Tests run in order and the first match wins, so a first byte of 0x0A is taken as PCX before
    // the metafile, GIF and icon tests are reached.
    if (Starts(h, "BM", 2))
        return pfBitmap;
    if (Starts(h, "II\x2A\x00", 4) || Starts(h, "MM\x00\x2A", 4))
        return pfTIFF;
    if (Starts(h + 6, "JFIF", 4) || Starts(h + 6, "Exif", 4))
        return pfJPEG;
    if (Starts(h, "\x89PNG\x0D\x0A\x1A\x0A", 8))
        return pfPNG;
    if (Starts(h, "\xB1\x68\xDE\x3A", 4))
        return pfDCX;
    if (h[0] == 0x0A)
        return pfPCX;
    if (Starts(h, "\xD7\xCD\xC6\x9A", 4) || Starts(h, "\x01\x00\x00\x00", 4))
        return pfMetafile;
    if (Starts(h, "GIF", 3))
        return pfGIF;
    if (Starts(h, "\x00\x00\x01\x00", 4))
        return pfIcon;
    // A bitmap behind the eight-byte header of a graphic field: the header's
    // size must be that of the rest of the stream.
    if (Starts(h, "\x01\x00\x00\x01", 4)) {
        // Little-endian length from bytes 4 to 7; bytes 36 00 00 00 give 54, which matches a
        // 62-byte stream.
        const quint32 length =
            quint32(h[4]) | (quint32(h[5]) << 8) | (quint32(h[6]) << 16) | (quint32(h[7]) << 24);
        if (qint64(length) == size - 8) {
            // Left behind the header so that LoadFromStream decodes only the bitmap.
            stream->SetPosition(8);
            return pfBitmap;
        }
    }
    return pfNone;
}

TGraphicClass GetGraphicClassOfFormat(TPictureFormat format) {
    EnsureClassTable();
    return ValidFormat(format) ? ClassTable[format] : nullptr;
}

void RegisterGraphicClass(TPictureFormat format, TGraphicClass graphicClass) {
    EnsureClassTable();
    if (ValidFormat(format))
        ClassTable[format] = graphicClass;
}

TPictureFormat LoadPictureFromStream(TStream* stream, TPicture* picture, bool raiseIfUnsupported) {
    const TPictureFormat format = DetectPictureFormat(stream);
    if (format == pfNone) {
        if (raiseIfUnsupported)
            throw EComponentError(UNSUPPORTED_FILE());
        return format;
    }
    const TGraphicClass graphicClass = GetGraphicClassOfFormat(format);
    // A recognised format without a class, or a null picture, returns the format without decoding;
    // a decoding failure throws EInvalidGraphic before the picture is changed.
    if (graphicClass && picture) {
        std::unique_ptr<TGraphic> graphic = graphicClass->Create();
        graphic->LoadFromStream(*stream);
        picture->SetGraphic(std::move(graphic));
    }
    return format;
}

QString GetGraphicFileExt(TPictureFormat format) {
    // pfPNG gives ".png"; an invalid code gives just ".".
    return QLatin1Char('.') + Extension(format);
}

QString GetGraphicFileFilter(TPictureFormat format) {
    const QString ext = Extension(format);
    return Format(EXT_FILES_FILTER(), {ext, ext});
}

QString GetGraphicFilePattern(TPictureFormat format) {
    return QStringLiteral("*.") + Extension(format);
}

QString GetGraphicFilesFilter(bool withAll) {
    QString filters;
    QString patterns;
    // Entries are joined with '|' and patterns with ';'; with only bmp and png classes the
    // patterns become "*.bmp;*.png".
    for (int format = 0; format < PictureFormatCount; ++format) {
        if (!GetGraphicClassOfFormat(TPictureFormat(format)))
            continue;
        if (!filters.isEmpty()) {
            filters += QLatin1Char('|');
            patterns += QLatin1Char(';');
        }
        filters += GetGraphicFileFilter(TPictureFormat(format));
        patterns += GetGraphicFilePattern(TPictureFormat(format));
    }
    if (withAll)
        filters = Format(ALL_IMAGES_FILTER(), {patterns, patterns}) + QLatin1Char('|') + filters;
    return filters;
}

// ---------------------------------------------------------------------------
// Colours and bitmaps

TStringList* GetCustomColors() {
    return CustomColors().get();
}

TColor GetContrastColor(TColor color, bool blackOrWhite) {
    const TColor rgb = ColorToRGB(color);
    const int r = GetRValue(rgb);
    const int g = GetGValue(rgb);
    const int b = GetBValue(rgb);
    if (!blackOrWhite)
        return RGB(255 - r, 255 - g, 255 - b);
    // Integer luminance weighted by thousandths; pure red (255,0,0) gives 76245/1000 = 76, below
    // 128, so white.
    return (299 * r + 587 * g + 114 * b) / 1000 < 128 ? clWhite : clBlack;
}

void StretchBitmapTo(TBitmap* bitmap, int width, int height) {
    if (!bitmap)
        return;
    // Negative sizes count as zero, and any zero dimension leaves the bitmap with a null image.
    width = qMax(width, 0);
    height = qMax(height, 0);
    if (width == 0 || height == 0) {
        bitmap->SetImage(QImage());
        return;
    }
    const QImage old = bitmap->Image();
    // Indexed pictures cannot be painted on; the copy is true-colour.
    const bool alpha = old.hasAlphaChannel();
    QImage stretched(width, height,
                     alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A transparent fill keeps alpha pictures see-through where nothing is drawn; opaque ones get
    // white, which is all a null source leaves.
    stretched.fill(alpha ? Qt::transparent : Qt::white);
    if (!old.isNull()) {
        // Pixels are repeated, not blended, as a plain stretch copy does.
        QPainter painter(&stretched);
        // The whole source is scaled into the full target rectangle, so the aspect ratio is not
        // kept.
        painter.drawImage(QRect(0, 0, width, height), old);
    }
    bitmap->SetImage(stretched);
}
