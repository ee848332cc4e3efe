// The version numbers the splash reads and the About dialog shows; the About
// dialog's licence button, picture and web-site links.

#include "StartupFixture.h"

#include "controls/FQVXAboutVCL.h"
#include "controls/QVXExtCtrls.h"
#include "platform/os/ShellOpen.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FAboutCNScoring.h"
#include "ui/app/FSplash.h"

#include <QImage>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Sets the application name used in the titles, and records every URL the shell opener is given.
// TearDown clears the opener instead of restoring an earlier one.
class SplashAboutTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        WriteSettings("");
        QCoreApplication::setApplicationName("Courtnote"); // the title the entry sets
        SetShellOpener([this](const QUrl& url) {
            FOpened << url;
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener({});
        StartupTest::TearDown();
    }

    // Sends only a left-button release at (2,2), with no press before it. The links below are
    // expected to react to the release alone.
    void Click(QWidget* widget) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
    // Saves an 8×8 picture in a single colour beside the program (Bin()). QImage picks the format
    // from the file's extension.
    void WritePicture(const QString& name, QColor color) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(Bin() + "/" + name));
    }
    // Samples the centre pixel, which is enough because the test pictures are a single colour.
    static QColor PictureColor(TImage* image) {
        return image->Picture().toImage().pixelColor(4, 4);
    }

    QList<QUrl> FOpened;
};

TEST_F(SplashAboutTest, VersionNumbersAreReadWhenTheSplashShowsAndShownInTheAbout) {
    SetVersionReader([] { return TProgramVersion{6, 3, 0, 0}; });
    auto splash = CreateForm<TfmSplash>();
    EXPECT_EQ(ProgramVersion().Major, 0); // nothing read before it shows
    splash->show();
    const TProgramVersion v = ProgramVersion();
    EXPECT_EQ(QList<int>({v.Major, v.Minor, v.Release, v.Build}), QList<int>({6, 3, 0, 0}));
    EXPECT_EQ(splash->lbTitle->Caption(), "Courtnote 6.3");
    EXPECT_EQ(splash->size(), QSize(475, 285));
    EXPECT_EQ(splash->paTop->height(), 34);
    EXPECT_EQ(splash->lbTitle->height(), 19);
    EXPECT_FALSE(splash->QVXImage1->Picture().isNull());
    EXPECT_FALSE(splash->QVXImage2->Picture().isNull());

    QString version, appName, caption;
    // The handler is queued before ShowAboutDialog runs the form and inspects it there. Because
    // missing.rtf does not exist, FLicenseFile stays empty, and the help context 77 passes through
    // unchanged.
    Dialogs().RunForm("fmAboutCNScoring", mrOk, [&](QWidget* form) {
        auto* about = qobject_cast<TfmAboutCNScoring*>(form);
        ASSERT_NE(about, nullptr);
        version = about->lbVersion->Caption();
        appName = about->lbAppName->Caption();
        caption = about->Caption();
        EXPECT_TRUE(about->FLicenseFile.isEmpty()); // no such file
        EXPECT_EQ(about->HelpContext, 77);
        EXPECT_EQ(about->size(), QSize(397, 419));
    });
    ShowAboutDialog(v.Major, v.Minor, v.Release, v.Build, 77, Bin() + "/missing.rtf");
    EXPECT_EQ(version, "Version 6.3 (Build 0.0)");
    EXPECT_EQ(appName, "Courtnote");
    EXPECT_EQ(caption, "About");
    EXPECT_TRUE(Dialogs().AllAnswered());
}

// Two handlers are queued and answer the two ShowAboutDialog calls in order. The form must be
// shown before isVisible can be true. Clicking the licence button must open exactly one file URL,
// and only in the first run.
TEST_F(SplashAboutTest, TheLicenceButtonShowsOnlyForAnExistingDocumentAndOpensIt) {
    const QString licence = Bin() + "/License_CN_ENG.rtf";
    QFile f(licence);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 licence}");
    f.close();

    QString shownWith, shownWithout;
    bool visibleWith = false, visibleWithout = true;
    Dialogs().RunForm("", mrOk, [&](QWidget* form) {
        auto* about = static_cast<TfmQVAbout*>(form);
        shownWith = about->FLicenseFile;
        about->show();
        visibleWith = about->btLicense->isVisible();
        about->btLicense->Click();
        about->hide();
    });
    Dialogs().RunForm("", mrOk, [&](QWidget* form) {
        auto* about = static_cast<TfmQVAbout*>(form);
        shownWithout = about->FLicenseFile;
        about->show();
        visibleWithout = about->btLicense->isVisible();
        about->hide();
    });
    ShowAboutDialog(1, 0, 0, 1, 0, licence);
    ShowAboutDialog(1, 0, 0, 1, 0, QString());
    EXPECT_EQ(shownWith, licence);
    EXPECT_TRUE(visibleWith);
    EXPECT_TRUE(shownWithout.isEmpty());
    EXPECT_FALSE(visibleWithout);
    EXPECT_EQ(FOpened, QList<QUrl>({QUrl::fromLocalFile(licence)}));
}

TEST_F(SplashAboutTest, SplashPicturesBesideTheProgramReplaceTheDesignPictureTheJpegWinning) {
    const struct {
        const char* Case;
        bool Png;
        bool Jpg;
        QColor Expected; // invalid: the design picture
    } cases[] = {
        {"none", false, false, QColor()},
        {"png", true, false, QColor(Qt::red)},
        {"both", true, true, QColor(Qt::blue)},
    };
    // Both pictures are removed before each case so that none is left from the case before. The
    // design picture is sampled before show, because the pictures beside the program replace it
    // only when the form shows. In the "both" case the result is blue, so the JPEG wins.
    for (const auto& c : cases) {
        QFile::remove(Bin() + "/Splash.png");
        QFile::remove(Bin() + "/Splash.jpg");
        if (c.Png)
            WritePicture("Splash.png", Qt::red);
        if (c.Jpg)
            WritePicture("Splash.jpg", Qt::blue);
        auto about = CreateForm<TfmAboutCNScoring>();
        const QColor design = PictureColor(about->Image);
        about->show();
        const QColor shown = PictureColor(about->Image);
        if (!c.Expected.isValid()) {
            EXPECT_EQ(shown, design) << c.Case;
        } else {
            // JPEG keeps colours only nearly.
            EXPECT_NEAR(shown.red(), c.Expected.red(), 8) << c.Case;
            // A tolerance of 8 per channel absorbs the JPEG's loss.
            EXPECT_NEAR(shown.green(), c.Expected.green(), 8) << c.Case;
            EXPECT_NEAR(shown.blue(), c.Expected.blue(), 8) << c.Case;
        }
    }
}

// The label and the large picture open the product's address taken from their hint. The logo opens
// the maker's site, and the clicks are recorded in that order.
TEST_F(SplashAboutTest, TheWebSitePanelAndThePictureOpenTheProductsAddress) {
    auto about = CreateForm<TfmAboutCNScoring>();
    EXPECT_EQ(about->lbSCM->Caption(), "Click here to visit www.example.org/courtnote");
    EXPECT_TRUE(about->lbSCM->font().bold());
    EXPECT_EQ(about->lbSCM->height(), 25);
    EXPECT_EQ(about->lbSCM->Hint(), "http://www.example.org/courtnote");
    EXPECT_EQ(about->Image->Hint(), "http://www.example.org/courtnote");
    Click(about->lbSCM);
    Click(about->Image);
    Click(about->ImageLogo);
    EXPECT_EQ(FOpened, QList<QUrl>({QUrl("http://www.example.org/courtnote"),
                                    QUrl("http://www.example.org/courtnote"),
                                    QUrl(TfmQVAbout::MakerWebSite())}));
}

// Surrounding spaces are trimmed. The http scheme is added only when no scheme is present, and the
// scheme check ignores case. An empty site stays empty.
TEST(WebSiteAddress, OnlyABareAddressGetsTheHttpScheme) {
    const struct {
        const char* Site;
        const char* Address;
    } cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"https://www.example.org/x", "https://www.example.org/x"},
        {"http://www.example.org", "http://www.example.org"},
        {"HTTPS://EXAMPLE.ORG", "HTTPS://EXAMPLE.ORG"},
        {" example.org ", "http://example.org"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebSiteAddress(c.Site), c.Address) << c.Site;
}

// Only http or https addresses with a host reach the opener. File, script and host-less URLs
// return false without being recorded, which leaves 2 URLs in the list.
TEST(ShellOpenUrl, OpensOnlyWebAddresses) {
    QList<QUrl> opened;
    SetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(ShellOpenUrl(QUrl("https://www.example.org")));
    EXPECT_TRUE(ShellOpenUrl(QUrl("http://www.example.org/a")));
    EXPECT_FALSE(ShellOpenUrl(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(ShellOpenUrl(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(ShellOpenUrl(QUrl("http://")));
    SetShellOpener({});
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
