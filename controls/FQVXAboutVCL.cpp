/*
 * Builds the library's About dialog in code at fixed design coordinates, with pictures rendered
 * from embedded SVG text. ShowAboutDialog creates the form from the registered factory or the
 * library's own class, fills in the version and application name, keeps the licence path only when
 * it names an existing file, and runs the form modally. On showing, the form takes a splash
 * picture from the program folder when one loads, hides the licence button when there is no file,
 * and centres itself on the primary screen. Left-button releases on either picture go through the
 * event filter to PictureClicked, where only the logo acts.
 */
#include "controls/FQVXAboutVCL.h"

#include "controls/QVXExtCtrls.h"
#include "foundation/QVLibMessages.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>

namespace {

// The design picture: a court line drawing on a calm field.
const char* const AboutPictureSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="381" height="209" viewBox="0 0 381 209">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#1d4f8c"/>
      <stop offset="1" stop-color="#0b2447"/>
    </linearGradient>
  </defs>
  <rect width="381" height="209" fill="url(#sky)"/>
  <g fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="3">
    <circle cx="190.5" cy="104.5" r="44"/>
    <path d="M190.5 0 V209"/>
    <path d="M0 40 H60 A64 64 0 0 1 60 169 H0"/>
    <path d="M381 40 H321 A64 64 0 0 0 321 169 H381"/>
  </g>
  <circle cx="190.5" cy="104.5" r="20" fill="#f08a24"/>
  <path d="M170.5 104.5 H210.5 M190.5 84.5 V124.5 M176 90 C184 98 184 111 176 119 M205 90 C197 98 197 111 205 119"
        stroke="#4a2205" stroke-width="2" fill="none"/>
</svg>)svg";

// The maker's mark: a "V" in a rounded square.
const char* const MakerLogoSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <rect x="2" y="2" width="44" height="44" rx="9" fill="#0b2447"/>
  <path d="M11 12 L24 38 L37 12" fill="none" stroke="#f08a24" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/>
  <circle cx="24" cy="12" r="3.5" fill="#ffffff"/>
</svg>)svg";

// Draws at the device pixel ratio (never below 1) so the picture stays sharp: a 48 x 48 logo at
// ratio 2 fills 96 x 96 pixels, while layout still sees 48 x 48.
QPixmap RenderSvg(const char* svg, const QSize& size) {
    QSvgRenderer renderer{QByteArray(svg)};
    const qreal ratio = qMax<qreal>(1.0, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Filled transparent first, as a new pixmap's content is undefined and the logo's rounded
    // corners must show what lies behind.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

// The registered factory in one function-local static; empty until RegisterAboutFormClass is
// called.
TAboutFormFactory& AboutFactory() {
    static TAboutFormFactory factory;
    return factory;
}

void SetBold(QWidget* widget) {
    QFont f = widget->font();
    f.setBold(true);
    widget->setFont(f);
}

} // namespace

TfmQVAbout::TfmQVAbout(QWidget* owner) : TForm(owner) {
    AddDesignName(QStringLiteral("fmQVAbout"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // 397 wide holds the 381-wide rows with an 8-pixel margin on each side.
    SetClientWidth(397);
    SetClientHeight(391);

    paImage = new TQVXPanel(this);
    paImage->setObjectName(QStringLiteral("paImage"));
    paImage->SetBounds(8, 8, 381, 209);
    Image = new TImage(paImage);
    Image->setObjectName(QStringLiteral("Image"));
    Image->SetAlign(alClient);
    Image->SetStretch(true);
    Image->SetProportional(true);
    Image->SetCenter(true);
    // Stretch, proportional and centre keep a replacement picture of another size whole and
    // centred in the panel.
    Image->SetPicture(RenderSvg(AboutPictureSvg, QSize(381, 209)));

    lbAppName = new TLabel(this);
    lbAppName->setObjectName(QStringLiteral("lbAppName"));
    lbAppName->SetAutoSize(false);
    lbAppName->SetBounds(8, 226, 381, 40);
    lbAppName->SetWordWrap(true);
    // A fixed 40-pixel-high, word-wrapped box, so a long application name wraps instead of
    // widening the form.
    lbAppName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont nameFont = lbAppName->font();
    nameFont.setPixelSize(20);
    lbAppName->setFont(nameFont);

    lbVersion = new TLabel(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->SetAutoSize(false);
    lbVersion->SetBounds(8, 272, 381, 20);

    lbCopyright = new TLabel(this);
    lbCopyright->setObjectName(QStringLiteral("lbCopyright"));
    lbCopyright->SetAutoSize(false);
    lbCopyright->SetBounds(8, 296, 381, 36);
    lbCopyright->SetWordWrap(true);
    lbCopyright->SetCaption(QStringLiteral("Copyright \u00A9 2026 Velmar. All rights reserved."));

    ImageLogo = new TImage(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->SetBounds(8, 335, 48, 48);
    ImageLogo->SetPicture(RenderSvg(MakerLogoSvg, QSize(48, 48)));
    ImageLogo->setCursor(Qt::PointingHandCursor);
    // The hint shows the address the logo opens.
    ImageLogo->SetHint(MakerWebSite());

    btLicense = new TButton(this);
    btLicense->setObjectName(QStringLiteral("btLicense"));
    btLicense->SetBounds(206, 352, 88, 27);

    OKButton = new TButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->SetBounds(301, 352, 88, 27);
    OKButton->SetCaption(QStringLiteral("OK"));
    OKButton->SetDefault(true);
    // OK is both default and cancel, so Enter and Esc both close the dialog with mrOk.
    OKButton->SetCancel(true);
    OKButton->SetModalResult(mrOk);

    SetCaption(STR_ABOUT());
    btLicense->SetCaption(STR_LICENSE());
    for (QWidget* label : {static_cast<QWidget*>(lbAppName), static_cast<QWidget*>(lbVersion),
                           static_cast<QWidget*>(lbCopyright)})
        SetBold(label);

    // FLicenseFile is read at click time, so the path ShowAboutDialog sets after construction is
    // the one opened.
    connect(btLicense, &QPushButton::clicked, this, [this] { ShellOpenFile(FLicenseFile); });
    // Both pictures are watched by this form's eventFilter, which passes their left-button
    // releases to PictureClicked.
    Image->installEventFilter(this);
    ImageLogo->installEventFilter(this);
}

TfmQVAbout::~TfmQVAbout() = default;

QString TfmQVAbout::MakerWebSite() {
    return QStringLiteral("https://velmar.example.org");
}

void TfmQVAbout::showEvent(QShowEvent* event) {
    LoadCustomPicture();
    // Decided on each show, since FLicenseFile is set only after construction.
    btLicense->setVisible(!FLicenseFile.isEmpty());
    // Centres after the size is fixed; the base showEvent runs last.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TForm::showEvent(event);
}

void TfmQVAbout::LoadCustomPicture() {
    // The JPEG is read last, so it wins when both are there.
    for (const char* name : {"Splash.png", "Splash.jpg"}) {
        const QString fileName = ProgramFolder() + QLatin1Char('/') + QLatin1String(name);
        // A missing file is skipped; a file that fails to load leaves the current picture in
        // place.
        if (!QFileInfo::exists(fileName))
            continue;
        QPixmap picture;
        if (picture.load(fileName))
            Image->SetPicture(picture);
    }
}

// The event is still passed on to the base filter, so the click is not swallowed.
bool TfmQVAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        PictureClicked(watched);
    return TForm::eventFilter(watched, event);
}

// Descendants override this for their own pictures; here only the logo opens the maker's web site.
void TfmQVAbout::PictureClicked(QObject* picture) {
    if (picture == ImageLogo)
        ShellOpenUrl(QUrl(MakerWebSite()));
}

void RegisterAboutFormClass(TAboutFormFactory factory) {
    AboutFactory() = std::move(factory);
}

void ShowAboutDialog(int Major, int Minor, int Release, int Build, int HelpContext,
                     const QString& LicenseFile) {
    // The form is held by a unique_ptr, so it is freed when the function returns, whatever the
    // modal result.
    std::unique_ptr<TfmQVAbout> form = AboutFactory() ? AboutFactory()() : CreateForm<TfmQVAbout>();
    form->lbVersion->SetCaption(
        Format(STR_VERSION(), {TVarRec(Major), TVarRec(Minor), TVarRec(Release), TVarRec(Build)}));
    form->lbAppName->SetCaption(QCoreApplication::applicationName());
    // Kept only when non-empty and an existing regular file; otherwise empty, which hides the
    // licence button in showEvent.
    form->FLicenseFile =
        !LicenseFile.isEmpty() && QFileInfo(LicenseFile).isFile() ? LicenseFile : QString();
    // A zero help context leaves the form's own value.
    if (HelpContext != 0)
        form->HelpContext = HelpContext;
    form->ShowModal();
}
