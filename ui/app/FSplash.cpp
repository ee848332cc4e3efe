/*
 * The splash window and the program's version numbers share one function-local state. Each time
 * the splash is shown, it reads the numbers through the installed reader, or else from the program
 * file's version info, and ProgramVersion returns them from then on. The window closes on its
 * timer's tick or on a click on either picture. closeEvent frees it only while the timer is off;
 * otherwise it is just hidden until TimerTimer deletes it.
 */
#include "ui/app/FSplash.h"

#include "controls/QVXExtCtrls.h"
#include "foundation/QVClasses.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNArtwork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

// The numbers last read and the reader that supplies them; an empty reader means the program file
// is read.
struct TVersionState {
    TProgramVersion Numbers;
    TVersionReader Reader;
};

TVersionState& VersionState() {
    static TVersionState state;
    return state;
}

// The fields start at TProgramVersion's defaults of 0 before GetFileVersionInfoStrings fills them.
TProgramVersion ReadProgramFileVersion() {
    TProgramVersion v;
    GetFileVersionInfoStrings(QCoreApplication::applicationFilePath(), v.Major, v.Minor, v.Release,
                              v.Build, nullptr);
    return v;
}

} // namespace

TProgramVersion ProgramVersion() {
    return VersionState().Numbers;
}

// The old reader is moved out before the new one is stored. The numbers are reset to all 0 until
// the next show reads them.
TVersionReader SetVersionReader(TVersionReader reader) {
    TVersionReader previous = std::move(VersionState().Reader);
    VersionState().Reader = std::move(reader);
    VersionState().Numbers = {};
    return previous;
}

TfmSplash::TfmSplash(QWidget* owner) : TfmBase(owner) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    SetCaption(QStringLiteral("Courtnote"));
    SetClientWidth(475);
    SetClientHeight(285);

    paTop = new TQVXPanel(this);
    paTop->setObjectName(QStringLiteral("paTop"));
    paTop->SetBounds(0, 0, 475, 34);
    paTop->SetAlign(alTop);
    paTop->SetColor(clSkyBlue);

    QVXImage1 = new TQVXImage(paTop);
    QVXImage1->setObjectName(QStringLiteral("QVXImage1"));
    QVXImage1->SetAlign(alClient);
    QVXImage1->SetStretch(true);
    QVXImage1->SetProportional(true);
    QVXImage1->SetTransparent(true);
    // The header artwork is rendered at the panel's design size of 475 by 34.
    QVXImage1->SetPicture(RenderSvgPicture(SplashHeaderSvg(), QSize(475, 34)));

    lbTitle = new TLabel(this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->SetAutoSize(false);
    lbTitle->SetBounds(0, 266, 475, 19);
    lbTitle->SetAlign(alBottom);
    lbTitle->setAlignment(Qt::AlignCenter);
    lbTitle->SetTransparent(false);
    lbTitle->SetColor(TColor(0x004080));
    QFont titleFont(QStringLiteral("Verdana"));
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lbTitle->setFont(titleFont);
    QPalette titlePalette = lbTitle->palette();
    titlePalette.setColor(QPalette::WindowText, TColorToQColor(clYellow));
    lbTitle->setPalette(titlePalette);

    QVXImage2 = new TQVXImage(this);
    QVXImage2->setObjectName(QStringLiteral("QVXImage2"));
    QVXImage2->SetAlign(alClient);
    QVXImage2->SetStretch(true);
    QVXImage2->SetProportional(true);
    QVXImage2->SetPicture(RenderSvgPicture(SplashPictureSvg(), QSize(475, 232)));

    // Both pictures report to this window's eventFilter, which closes the splash on a click.
    for (QWidget* picture : {static_cast<QWidget*>(QVXImage1), static_cast<QWidget*>(QVXImage2)})
        picture->installEventFilter(this);

    Timer = new TTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The timer stays off while the window is built; with it off, a close deletes the window at
    // once.
    Timer->SetEnabled(false);
    Timer->SetOnTimer([this](TTimer*) { TimerTimer(); });

    ReadState(QStringLiteral("fmSplash"));
}

TfmSplash::~TfmSplash() = default;

void TfmSplash::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    TVersionState& state = VersionState();
    // The numbers are read again on every show, so a reader installed in between takes effect.
    state.Numbers = state.Reader ? state.Reader() : ReadProgramFileVersion();
    // The application name followed by major and minor: with Major 3 and Minor 2 the title ends in
    // " 3.2".
    lbTitle->SetCaption(QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QString::number(state.Numbers.Major) + QLatin1Char('.') +
                        QString::number(state.Numbers.Minor));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmSplash::TimerTimer() {
    // Turned off first so that the closeEvent triggered by close() sees the timer off and
    // schedules deletion itself.
    Timer->SetEnabled(false);
    close();
    // Closed before by a click, it was only hidden: it goes now.
    deleteLater();
}

void TfmSplash::closeEvent(QCloseEvent* event) {
    TfmBase::closeEvent(event);
    // A close the base class refused leaves the window as it is.
    if (!event->isAccepted())
        return;
    // During start-up the timer still needs the window: hide it only.
    if (!Timer->Enabled())
        deleteLater();
}

bool TfmSplash::eventFilter(QObject* watched, QEvent* event) {
    // A button release on either picture closes the window. The event still goes on to the base
    // class, so it is not consumed.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == QVXImage1 || watched == QVXImage2))
        close();
    return TfmBase::eventFilter(watched, event);
}
