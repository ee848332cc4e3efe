/*
 * Builds and refreshes a team's summary frame: a fixed design of a logo, four headline boxes and a
 * grid of statistic boxes, each a TStaticText whose object name is the team property it shows. The
 * constructor lays everything out in design pixels. CreateForSquadra then binds the team and calls
 * UpdateGUI for fonts and colours. Assign is the data path: it recomputes the team's totals and
 * copies every property into the box of the same name, reloading the logo only when its name has
 * changed. Box names in the layout tables and in ColorRoles must match property names exactly.
 */
#include "ui/court/FRiepilogoSquadra.h"

#include "controls/QVXExtCtrls.h"
#include "model/CNConfig.h"
#include "model/CNScoringLib.h"
#include "model/MScoring.h"
#include "platform/gui/Themes.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/CNFormUtils.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The frame's border: a grey line of width 2 round the design area.
class TBorderShape : public QWidget {
public:
    explicit TBorderShape(QWidget* parent) : QWidget(parent) {
        // The border spans the whole frame, so clicks must pass through it to the boxes beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(TColorToQColor(clGray), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 2 is centred on its line, so with the rectangle inset by 1 the stroke
        // covers exactly the outer two pixels of the widget instead of being half clipped.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

constexpr int BoxWidth = 51;
constexpr int BoxHeight = 21;
constexpr int CaptionWidth = 36;
// The tops of the four rows are 24 pixels apart, which leaves 3 pixels between boxes 21 pixels
// high.
const int Rows[] = {27, 51, 75, 99};

// A column of four statistics with their captions on the left.
struct TStatColumn {
    int Left;
    const char* Captions[4];
    const char* Names[4];
};

const TStatColumn StatColumns[] = {
    {435, {"OREB", "DREB", "REB", "STL"}, {"OK_OFF", "OK_DEF", "Total_Rebounds", "OK_ST"}},
    {524, {"PF", "TF", "TOV", "BLKA"}, {"KO_PF", "KO_TF", "KO_TO", "KO_BA"}},
    {613, {"BLK", "AST", "FA", "PTS"}, {"OK_BS", "OK_AST", "OK_FA", "Points"}},
};

// The three shot columns: made, missed and percentage of one kind of shot.
struct TShotColumn {
    int Left;
    const char* Caption;
    const char* Kind;
};

const TShotColumn ShotColumns[] = {{231, "FT", "T1"}, {285, "FG", "T2"}, {339, "3P", "T3"}};
const char* const ShotRows[] = {"OK", "KO", "%"};
// One prefix per entry of ShotRows; together with a column's kind it makes the box name. For
// example, "CAvg_" + "T2" gives "CAvg_T2", the box in the "%" row under "FG".
const char* const ShotRowPrefixes[] = {"OK_", "KO_", "CAvg_"};

// Which boxes take which colour role.
struct TColorRoleBoxes {
    TColorAttribute Role;
    std::initializer_list<const char*> Names;
};

// These names repeat the ones built from the layout tables and the constructor, and must stay in
// step with them.
const TColorRoleBoxes ColorRoles[] = {
    {caOK, {"OK_T1", "OK_T2", "OK_T3"}},
    {caKO, {"KO_T1", "KO_T2", "KO_T3"}},
    {caPerc, {"CAvg_T1", "CAvg_T2", "CAvg_T3"}},
    {caPositive, {"OK_OFF", "OK_DEF", "OK_ST", "OK_AST", "OK_BS", "OK_FA", "Total_Rebounds"}},
    {caNegative, {"KO_PF", "KO_TF", "KO_TO", "KO_BA"}},
    {caTotal, {"Points"}},
    {caTime, {"TimeStr"}},
    {caScore, {"Score"}},
};

int FontPixels(const QFont& font) {
    // A font set in points is converted at 96 pixels per inch, so 9 pt gives 12 pixels.
    return font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96 / 72));
}

// The captions sit in designed boxes between the counters: in a font too large
// for them, a group of captions takes the largest size at which all of its
// captions fit, one size for the group; otherwise the frame's font.
void FitCaptions(const QList<TLabel*>& captions, const QFont& frameFont) {
    const auto fits = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        return std::all_of(captions.begin(), captions.end(), [&](const TLabel* label) {
            const int room = label->contentsRect().width() - 2 * label->margin();
            return metrics.horizontalAdvance(label->text()) <= room;
        });
    };
    for (TLabel* label : captions)
        label->setFont(QFont()); // the frame's
    // When every caption fits, the group keeps the frame's font and no smaller size is tried.
    if (fits(frameFont))
        return;
    QFont font = frameFont;
    int size = FontPixels(frameFont);
    // Shrinks one pixel at a time until all captions fit or 1 pixel is reached. For example, a
    // 16-pixel font whose widest caption first fits at 13 tries 15, 14 and 13, then stops.
    do
        font.setPixelSize(--size);
    while (size > 1 && !fits(font));
    for (TLabel* label : captions)
        label->setFont(font);
}

void ScaleFont(QWidget* widget, int height, double factor) {
    QFont font = widget->font();
    font.setBold(true);
    // The size comes from the given height, not from the widget's own font, so repeated calls do
    // not compound. A height of 12 with factor 1.6 gives 19.2, rounded to 19 pixels, and never
    // less than 1.
    font.setPixelSize(std::max(1, int(std::lround(height * factor))));
    widget->setFont(font);
}

} // namespace

QPixmap LoadPictureOrFallback(const QString& fileName, const QString& fallback) {
    // Tries the file, then the fallback. An empty name, a missing file or one that does not decode
    // moves on to the next name, and the first picture read is returned.
    for (const QString& name : {fileName, fallback}) {
        if (name.isEmpty() || !QFileInfo(name).isFile())
            continue;
        QImageReader reader(name);
        const QImage picture = reader.read();
        if (!picture.isNull())
            return QPixmap::fromImage(picture);
    }
    return {};
}

TfmRiepilogoSquadra::TfmRiepilogoSquadra(QWidget* parent) : TfrBase(parent) {
    QFont designFont = font();
    designFont.setBold(true);
    setFont(designFont);

    Bordo = new TBorderShape(this);
    Bordo->setObjectName(QStringLiteral("Bordo"));
    Bordo->setGeometry(0, 0, 668, 124);

    imLogo = new TQVXImage(this);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->SetBounds(9, 7, 110, 110);
    imLogo->SetStretch(true);
    imLogo->SetProportional(true);
    imLogo->SetCenter(true);
    imLogo->SetHint(QStringLiteral("Team logo picture"));

    Description =
        AddBox(QStringLiteral("Description"), 128, 4, 536, BoxHeight, QStringLiteral("Team"));
    Lable = AddBox(QStringLiteral("Lable"), 128, 26, 66, 31, QStringLiteral("Player number"));
    Score =
        AddBox(QStringLiteral("Score"), 130, 72, 62, BoxHeight, QStringLiteral("Team total score"));
    TimeStr = AddBox(QStringLiteral("TimeStr"), 128, 101, 66, BoxHeight, QStringLiteral("Minutes"));

    // The row captions OK, KO and % end at the right edge of x 196+33, beside the shot columns on
    // rows 2 to 4; row 1 holds the column captions.
    for (int r = 0; r < 3; ++r)
        FShotCaptions << AddCaption(QStringLiteral("lbShotRow%1").arg(r + 1),
                                    QLatin1String(ShotRows[r]), 196, Rows[r + 1], 33,
                                    Qt::AlignRight | Qt::AlignVCenter);
    for (const TShotColumn& column : ShotColumns) {
        const QString kind = QLatin1String(column.Kind);
        FShotCaptions << AddCaption(QStringLiteral("lb") + kind, QLatin1String(column.Caption),
                                    column.Left, Rows[0], BoxWidth, Qt::AlignCenter);
        for (int r = 0; r < 3; ++r)
            AddBox(QLatin1String(ShotRowPrefixes[r]) + kind, column.Left, Rows[r + 1], BoxWidth,
                   BoxHeight, QString());
    }
    for (const TStatColumn& column : StatColumns)
        for (int r = 0; r < 4; ++r) {
            const QString name = QLatin1String(column.Names[r]);
            // Each caption ends 2 pixels left of its box. For the first column, 435 − 36 − 2 =
            // 397, so the caption spans 397 to 433 and the box starts at 435.
            FStatCaptions << AddCaption(QStringLiteral("lb") + name,
                                        QLatin1String(column.Captions[r]),
                                        column.Left - CaptionWidth - 2, Rows[r], CaptionWidth,
                                        Qt::AlignRight | Qt::AlignVCenter);
            AddBox(name, column.Left, Rows[r], BoxWidth, BoxHeight, QString());
        }
    // Sent to the back of the z-order so the boxes and captions draw over it.
    Bordo->lower();

    // The frame is the border's size + 2.
    resize(Bordo->width() + 2, Bordo->height() + 2);
    // This name makes the first Assign load the logo, unless the team's Logo is itself "xxx".
    LastImageName = QStringLiteral("xxx");
    SetHelpContext(HelpContextPlayerFrame);
    ReadState(QStringLiteral("fmRiepilogoSquadra"));
}

TfmRiepilogoSquadra::~TfmRiepilogoSquadra() = default;

TStaticText* TfmRiepilogoSquadra::AddBox(const QString& name, int left, int top, int width,
                                         int height, const QString& hint) {
    auto* box = new TStaticText(this);
    box->setObjectName(name);
    box->SetBounds(left, top, width, height);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    if (!hint.isEmpty())
        box->SetHint(hint);
    return box;
}

TLabel* TfmRiepilogoSquadra::AddCaption(const QString& name, const QString& caption, int left,
                                        int top, int width, Qt::Alignment alignment) {
    auto* label = new TLabel(this);
    label->setObjectName(name);
    label->SetAutoSize(false);
    label->SetBounds(left, top, width, BoxHeight);
    label->setAlignment(alignment);
    label->SetCaption(caption);
    return label;
}

TfmRiepilogoSquadra* TfmRiepilogoSquadra::CreateForSquadra(TCNTeam* team, QWidget* parent) {
    // The frame is created owned by its parent, so without a parent it is refused before anything
    // is made.
    if (!parent)
        throw EInvalidOperation("CreateForSquadra: no parent");
    TfmRiepilogoSquadra* frame = CreateOwned<TfmRiepilogoSquadra>(parent);
    SetLabelsParentFont(frame);
    frame->Team = team;
    // This call sets only fonts and colours; since Team is set just above, it includes the jersey
    // colours. The boxes stay empty until Assign.
    frame->UpdateGUI();
    return frame;
}

QList<TStaticText*> TfmRiepilogoSquadra::ValueBoxes() const {
    // Only direct children are returned. Every TStaticText made by AddBox is therefore a bound
    // box, including Description, Lable, Score and TimeStr, and so would any other TStaticText
    // placed directly on the frame.
    return findChildren<TStaticText*>(Qt::FindDirectChildrenOnly);
}

TStaticText* TfmRiepilogoSquadra::Box(const QString& name) const {
    return findChild<TStaticText*>(name, Qt::FindDirectChildrenOnly);
}

void TfmRiepilogoSquadra::Assign(TCNTeam* source) {
    if (!source)
        return;
    Team = source;
    // The totals are recomputed before any box is read, so every box shows figures from the
    // current events.
    source->RecalcTotals();
    for (TStaticText* box : ValueBoxes()) {
        const QString name = box->objectName();
        // A box the team cannot fill is a fault of the frame, not of the game.
        if (!HasInstantProperty(*source, name))
            throw Exception(
                QStringLiteral("Internal error: the team has no property \"%1\"").arg(name));
        box->SetCaption(VarToStr(GetInstantPropValue(*source, name)));
    }
    // The logo is reloaded only when its name changes, so most refreshes do not touch the disk.
    if (source->Logo() != LastImageName)
        LoadLogo(*source);
    ApplyJerseyColors(*source);
}

void TfmRiepilogoSquadra::LoadLogo(const TCNTeam& team) {
    QString folder;
    // The logo is resolved relative to the folder of the open game's file; with no file, the
    // folder stays empty.
    if (const QString game = GetCNConfig()->NomeFile; !game.isEmpty())
        folder = QFileInfo(game).path();
    // A name leading out of the game's folder shows the placeholder.
    const QString file = ResolveInsideFolder(team.Logo(), folder);
    imLogo->SetPicture(LoadPictureOrFallback(file, GetImagesPath() + NoImagePictureFileName));
    // The name is recorded even when the placeholder was shown, so a missing logo file is not
    // looked up again at every refresh.
    LastImageName = team.Logo();
}

void TfmRiepilogoSquadra::ApplyJerseyColors(const TCNTeam& team) {
    SetWidgetColors(Lable, TColor(team.Jersey_Color()), TColor(team.Number_Color()));
}

void TfmRiepilogoSquadra::UpdateGUI() {
    // The base height for the scaled boxes, read from the frame's current font before it is made
    // bold.
    const int height = FontPixels(font());
    QFont frameFont = font();
    frameFont.setBold(true);
    setFont(frameFont);
    ScaleFont(Lable, height, 1.6);
    ScaleFont(Score, height, 1.2);
    // Each group is fitted on its own, so the shot captions and the statistic captions may end at
    // different sizes.
    FitCaptions(FShotCaptions, frameFont);
    FitCaptions(FStatCaptions, frameFont);
    if (Team)
        ApplyJerseyColors(*Team);
    SetWidgetColors(Description, GetBtnHighlightColor(), StyledColor(clWindowText));
    for (const TColorRoleBoxes& role : ColorRoles)
        for (const char* name : role.Names)
            SetColorAttribute(Box(QLatin1String(name)), role.Role);
}
