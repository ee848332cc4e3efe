/*
 * Tests the picture helpers: telling a stream's picture format from its leading bytes, the
 * program-wide table that maps each format to a graphic class, loading a stream into a TPicture
 * through that table, the file-dialog filter texts, contrast colours and bitmap stretching. The
 * fixtures are small pictures of 3 x 2 pixels with known colours, so a loaded or stretched picture
 * can be checked pixel by pixel. Tests that compare translated texts hold English through a scoped
 * guard that restores the previous language. ClassTable changes the table for TIFF and sets it
 * back to no class, which the later loading tests rely on.
 */
#include "foundation/QVGraphicUtils.h"
#include "foundation/QSGraphicSupport.h"
#include "foundation/QVMultiLanguage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>

#include <ostream>
#include <vector>

// Texts in failure messages as text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The pictures are 3 x 2 pixels: red, blue, red over red, red, green.
QByteArray Fixture(const char* name) {
    // COURTNOTE_FIXTURES_DIR is a string-literal macro, joined to the subfolder by literal
    // concatenation before the QString is built.
    QFile file(QStringLiteral(COURTNOTE_FIXTURES_DIR "/pictures/") + QLatin1String(name));
    // A missing fixture only records a failure and returns an empty array, so the test goes on and
    // its later checks fail naming the fixture.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Pins English for the texts, and puts the language back afterwards.
class EnglishTexts {
public:
    // The language is saved before switching, so the destructor restores it even when a test
    // changes the language itself, as FileFilters does with Italian.
    EnglishTexts() : FSaved(GetTranslateLanguage()) { SetTranslateLanguage(mlEnglish); }
    ~EnglishTexts() { SetTranslateLanguage(FSaved); }

private:
    TAppLanguage FSaved;
};

QColor Pixel(const TGraphic& g, int x, int y) {
    return g.Image().pixelColor(x, y);
}

} // namespace

// Every stream starts at position 3 to show that detection rewinds. Afterwards the position is 0,
// except for the graphic-field fixture, where detection leaves the stream 8 bytes in, past its
// header, so the reader starts at the picture itself.
TEST(QVGraphicUtils, RecognisesEachFormatByItsFirstBytes) {
    struct Case {
        const char* fixture;
        TPictureFormat format;
        qint64 positionAfter;
    };
    const std::vector<Case> cases{
        {"bitmap.bmp", pfBitmap, 0},
        {"intel.tif", pfTIFF, 0},
        {"motorola.tif", pfTIFF, 0},
        {"jfif.jpg", pfJPEG, 0},
        {"exif.jpg", pfJPEG, 0},
        {"nomarker.jpg", pfNone, 0}, // a JPEG without JFIF or Exif at bytes 6 to 9
        {"picture.png", pfPNG, 0},
        {"pages.dcx", pfDCX, 0},
        {"image.pcx", pfPCX, 0},
        {"placeable.wmf", pfMetafile, 0},
        {"enhanced.emf", pfMetafile, 0},
        {"picture.gif", pfGIF, 0},
        {"icon.ico", pfIcon, 0},
        {"graphicfield.bin", pfBitmap, 8}, // left behind the header
        {"graphicfield-badsize.bin", pfNone, 0},
        {"truncated-bitmap.bin", pfNone, 0}, // "BM" but only nine bytes
        {"truncated-png.bin", pfNone, 0},
        {"short-pcx.bin", pfNone, 0},
        {"text.txt", pfNone, 0},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(Fixture(c.fixture));
        stream.SetPosition(3); // recognition reads from the start whatever the position
        EXPECT_EQ(DetectPictureFormat(&stream), c.format) << c.fixture;
        EXPECT_EQ(stream.Position(), c.positionAfter) << c.fixture;
    }
    // A null stream and an empty one both give pfNone rather than an error.
    EXPECT_EQ(DetectPictureFormat(nullptr), pfNone);
    TMemoryStream empty;
    EXPECT_EQ(DetectPictureFormat(&empty), pfNone);
    // A first byte 0x0A is PCX whatever follows.
    TMemoryStream pcx(QByteArray("\x0A"
                                 "BMxxxxxxxxx",
                                 12));
    // After 0x0A the bytes begin with "BM", the bitmap signature, yet the result is PCX: the first
    // byte takes precedence over anything after it.
    EXPECT_EQ(DetectPictureFormat(&pcx), pfPCX);
}

// names is indexed by format number, so its order must follow TPictureFormat; a null entry is a
// format with no class. Each class is checked both by its Name and by the ClassName of an instance
// it creates.
TEST(QVGraphicUtils, ClassTable) {
    const std::vector<const char*> names{nullptr, "TBitmap", nullptr, "TJPEGImage", "TPngImage",
                                         nullptr, nullptr,   nullptr, "TGIFImage",  "TIcon"};
    for (int format = 0; format < PictureFormatCount; ++format) {
        TGraphicClass cls = GetGraphicClassOfFormat(TPictureFormat(format));
        if (!names[format]) {
            EXPECT_EQ(cls, nullptr) << format;
            continue;
        }
        ASSERT_NE(cls, nullptr) << format;
        EXPECT_STREQ(cls->Name, names[format]);
        EXPECT_EQ(cls->Create()->ClassName(), names[format]);
    }
    EXPECT_EQ(GetGraphicClassOfFormat(10), nullptr);

    // Registering replaces a format's entry; putting TIFF back to null matters because
    // FormatsWithoutAClassAndUnrecognisedStreams expects TIFF to load nothing.
    RegisterGraphicClass(pfTIFF, TPngImage::StaticClass());
    EXPECT_EQ(GetGraphicClassOfFormat(pfTIFF), TPngImage::StaticClass());
    RegisterGraphicClass(pfTIFF, nullptr);
    EXPECT_EQ(GetGraphicClassOfFormat(pfTIFF), nullptr);
}

// Each format with a class must load into that class at the fixture's 3 x 2 size. Lossless formats
// are checked at three pixels; JPEG is only checked for being mostly red.
TEST(QVGraphicUtils, LoadsEachRegisteredFormat) {
    struct Case {
        const char* fixture;
        TPictureFormat format;
        const char* className;
        bool exactColours;
    };
    const std::vector<Case> cases{
        {"bitmap.bmp", pfBitmap, "TBitmap", true},       {"picture.png", pfPNG, "TPngImage", true},
        {"picture.gif", pfGIF, "TGIFImage", true},       {"icon.ico", pfIcon, "TIcon", true},
        {"jfif.jpg", pfJPEG, "TJPEGImage", false},       {"exif.jpg", pfJPEG, "TJPEGImage", false},
        {"graphicfield.bin", pfBitmap, "TBitmap", true},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(Fixture(c.fixture));
        TPicture picture;
        // With the third argument true an unrecognised stream raises an error; with false it just
        // returns pfNone, as the next test shows.
        EXPECT_EQ(LoadPictureFromStream(&stream, &picture, true), c.format) << c.fixture;
        ASSERT_NE(picture.Graphic(), nullptr) << c.fixture;
        EXPECT_EQ(picture.Graphic()->ClassName(), c.className);
        EXPECT_EQ(picture.Width(), 3) << c.fixture;
        EXPECT_EQ(picture.Height(), 2) << c.fixture;
        if (c.exactColours) {
            EXPECT_EQ(Pixel(*picture.Graphic(), 0, 0), QColor(255, 0, 0)) << c.fixture;
            EXPECT_EQ(Pixel(*picture.Graphic(), 1, 0), QColor(0, 0, 255)) << c.fixture;
            EXPECT_EQ(Pixel(*picture.Graphic(), 2, 1), QColor(0, 255, 0)) << c.fixture;
        } else {
            // JPEG blurs colours over its blocks; the picture is still mostly red.
            const QColor corner = Pixel(*picture.Graphic(), 0, 0);
            EXPECT_GT(corner.red(), corner.green()) << c.fixture;
            EXPECT_GT(corner.red(), corner.blue()) << c.fixture;
        }
    }
}

// Once a picture holds a graphic, every failed load here must leave that same graphic in place,
// compared by pointer.
TEST(QVGraphicUtils, FormatsWithoutAClassAndUnrecognisedStreams) {
    EnglishTexts english;
    TMemoryStream bitmap(Fixture("bitmap.bmp"));
    TPicture picture;
    LoadPictureFromStream(&bitmap, &picture, true);
    const TGraphic* before = picture.Graphic();

    // Recognised, but nothing loads it: the picture stays as it was.
    TMemoryStream tiff(Fixture("intel.tif"));
    EXPECT_EQ(LoadPictureFromStream(&tiff, &picture, true), pfTIFF);
    EXPECT_EQ(picture.Graphic(), before);
    TMemoryStream pcx(Fixture("image.pcx"));
    EXPECT_EQ(LoadPictureFromStream(&pcx, &picture, true), pfPCX);
    EXPECT_EQ(picture.Graphic(), before);

    // Unrecognised: nothing, or the component error with the message text.
    TMemoryStream text(Fixture("text.txt"));
    EXPECT_EQ(LoadPictureFromStream(&text, &picture, false), pfNone);
    EXPECT_EQ(picture.Graphic(), before);
    try {
        // The text stream was already read by the call above; detection reads from the start, so
        // reusing it gives the same result, now with the error.
        LoadPictureFromStream(&text, &picture, true);
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Unsupported file format");
    }
    // A null stream counts as unsupported too, and raises the same error when errors are asked
    // for.
    EXPECT_THROW(LoadPictureFromStream(nullptr, &picture, true), EComponentError);
    EXPECT_EQ(picture.Graphic(), before);

    // A damaged picture of a known format: the reader's error comes through.
    TMemoryStream corrupt(Fixture("corrupt.png"));
    EXPECT_THROW(LoadPictureFromStream(&corrupt, &picture, false), EInvalidGraphic);
    EXPECT_EQ(picture.Graphic(), before);
    // A header that lies about its format.
    TMemoryStream fake(QByteArray("GIF89a\x01\x00\x01\x00 not a gif at all", 27));
    // The 27 bytes start with a GIF signature, so detection says GIF, but the GIF reader fails on
    // the rest and its EInvalidGraphic reaches the caller.
    EXPECT_THROW(LoadPictureFromStream(&fake, &picture, false), EInvalidGraphic);
}

// One format gives a "description|pattern" pair; the full filter lists the five formats that have
// a class, in format order, with an "All images" pair in front when true is passed.
TEST(QVGraphicUtils, FileFilters) {
    EnglishTexts english;
    EXPECT_EQ(GetGraphicFileExt(pfJPEG), ".jpg");
    EXPECT_EQ(GetGraphicFileExt(pfMetafile), ".emf");
    EXPECT_EQ(GetGraphicFilePattern(pfIcon), "*.ico");
    EXPECT_EQ(GetGraphicFileFilter(pfPNG), "png file types|*.png");
    EXPECT_EQ(GetGraphicFilesFilter(false),
              "bmp file types|*.bmp|jpg file types|*.jpg|png file types|*.png|"
              "gif file types|*.gif|ico file types|*.ico");
    EXPECT_EQ(GetGraphicFilesFilter(true),
              "All images files (*.bmp;*.jpg;*.png;*.gif;*.ico)|*.bmp;*.jpg;*.png;*.gif;*.ico|"
              "bmp file types|*.bmp|jpg file types|*.jpg|png file types|*.png|"
              "gif file types|*.gif|ico file types|*.ico");
    // The description is translated while the pattern is not; the guard puts the language back
    // after this switch.
    SetTranslateLanguage(mlItalian);
    EXPECT_EQ(GetGraphicFileFilter(pfGIF), "File di tipo gif|*.gif");
}

// The noted brightnesses agree with weights 0.299, 0.587 and 0.114 for red, green and blue: 219 ×
// 0.587 = 128.553 gives black, 218 × 0.587 = 127.966 drops to 127 and gives white. Without
// black-or-white, each channel becomes 255 minus itself: (100, 150, 200) gives (155, 105, 55).
TEST(QVGraphicUtils, ContrastColour) {
    struct Case {
        TColor color;
        bool blackOrWhite;
        TColor contrast;
    };
    const std::vector<Case> cases{
        {RGB(255, 255, 0), true, clBlack},   // 225
        {RGB(0, 0, 128), true, clWhite},     // 14
        {RGB(128, 128, 128), true, clBlack}, // 128 is not below 128
        {RGB(127, 127, 127), true, clWhite}, // 127
        {RGB(0, 218, 0), true, clWhite},     // 127.966, whole division gives 127
        {RGB(0, 219, 0), true, clBlack},     // 128.553
        {clBlack, true, clWhite},
        {clWhite, true, clBlack},
        {clWhite, false, clBlack},
        {clBlack, false, clWhite},
        {RGB(100, 150, 200), false, RGB(155, 105, 55)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetContrastColor(c.color, c.blackOrWhite), c.contrast)
            << std::hex << c.color << " " << c.blackOrWhite;
    // A system colour is resolved first: the result is a plain colour.
    const TColor window = ColorToRGB(clWindow);
    // The window colour depends on the system, so the expected value is computed at run time from
    // ColorToRGB, the same resolution the function does first.
    EXPECT_EQ(GetContrastColor(clWindow, false),
              RGB(255 - GetRValue(window), 255 - GetGValue(window), 255 - GetBValue(window)));
}

TEST(QVGraphicUtils, StretchBitmapAndCustomColours) {
    TMemoryStream stream(Fixture("bitmap.bmp"));
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    // The 3 x 2 bitmap grows tenfold, so each source pixel becomes a 10 x 10 block: (15, 2) falls
    // in the middle top pixel, blue, and (29, 19) in the bottom-right one, green. Exact colours
    // mean no blending between blocks.
    StretchBitmapTo(&bitmap, 30, 20);
    EXPECT_EQ(bitmap.Width(), 30);
    EXPECT_EQ(bitmap.Height(), 20);
    EXPECT_EQ(Pixel(bitmap, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(bitmap, 15, 2), QColor(0, 0, 255));  // the middle of the top row
    EXPECT_EQ(Pixel(bitmap, 29, 19), QColor(0, 255, 0)); // bottom-right corner
    // A zero width leaves the bitmap empty instead of raising an error.
    StretchBitmapTo(&bitmap, 0, 5);
    EXPECT_TRUE(bitmap.Empty());
    // A null bitmap is accepted without an error.
    StretchBitmapTo(nullptr, 1, 1);

    EXPECT_EQ(GetCustomColors(), nullptr);

    TPicture picture;
    // Assign gives the picture a graphic of its own, distinct from the bitmap passed in; assigning
    // null empties it.
    picture.Assign(&bitmap);
    EXPECT_NE(picture.Graphic(), &bitmap);
    picture.Assign(nullptr);
    EXPECT_TRUE(picture.Empty());
}
