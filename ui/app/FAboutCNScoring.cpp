/*
 * Builds the program's About dialog on the library's one, with the rendered splash picture and a
 * bold panel along the bottom naming the product's web site; a click on that panel or on the
 * picture opens the site.
 */
#include "ui/app/FAboutCNScoring.h"

#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNArtwork.h"

#include <QRegularExpression>
#include <QUrl>

QString WebSiteAddress(const QString& site) {
    const QString address = site.trimmed();
    // "https://..." or "http://..." already says how to reach it.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (address.isEmpty() || scheme.match(address).hasMatch())
        return address;
    return QStringLiteral("http://") + address;
}

TfmAboutCNScoring::TfmAboutCNScoring(QWidget* owner) : TfmQVAbout(owner) {
    AddDesignName(QStringLiteral("fmAboutCNScoring"));
    Image->SetPicture(RenderSvgPicture(SplashPictureSvg(), QSize(381, 209)));

    lbSCM = new TPanel(this);
    lbSCM->setObjectName(QStringLiteral("lbSCM"));
    lbSCM->SetBevelOuter(bvNone);
    lbSCM->SetBounds(0, 394, 397, 25);
    lbSCM->SetAlign(alBottom);
    lbSCM->setCursor(Qt::PointingHandCursor);
    // 419 is the panel's top, 394, plus its height, 25.
    SetClientHeight(419);

    QFont bold = lbSCM->font();
    bold.setBold(true);
    lbSCM->setFont(bold);
    const QString site = GetCNConfig()->ProductWebSite();
    FWebSite = WebSiteAddress(site);
    // The caption shows the site as the settings give it; the hints and the click use the address
    // with its scheme.
    lbSCM->SetCaption(Format(STR_VISIT_WEBSITE(), {TVarRec(site)}));
    lbSCM->SetHint(FWebSite);
    Image->SetHint(FWebSite);
    lbSCM->installEventFilter(this);
}

TfmAboutCNScoring::~TfmAboutCNScoring() = default;

void TfmAboutCNScoring::PictureClicked(QObject* picture) {
    TfmQVAbout::PictureClicked(picture);
    if (picture == lbSCM || picture == Image)
        ShellOpenUrl(QUrl(FWebSite));
}

void InitializeAboutCNScoring() {
    RegisterAboutFormClass<TfmAboutCNScoring>();
}
