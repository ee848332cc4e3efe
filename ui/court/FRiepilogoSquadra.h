#pragma once

// The summary of a team: its totals in boxes bound to the team's properties by
// the boxes' names, its logo and its jersey colours. It heads the shot-map
// dialog when that dialog shows a whole team.

#include "ui/app/FFrameBase.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

class QPaintEvent;
class TCNTeam;
class TLabel;
class TQVXImage;
class TStaticText;

// The logo's placeholder in the images folder, also used by the game editor.
inline const QString NoImagePictureFileName = QStringLiteral("NoImage140X140.jpg");

// Loads a picture file; when it cannot be read, the fallback; when neither
// can, an empty picture (a missing logo is no error).
QPixmap LoadPictureOrFallback(const QString& fileName, const QString& fallback);

class TfmRiepilogoSquadra : public TfrBase {
    Q_OBJECT
public:
    // The frame's own creation steps (design size, "xxx" as the last logo).
    explicit TfmRiepilogoSquadra(QWidget* parent = nullptr);
    ~TfmRiepilogoSquadra() override;

    // Created on parent for the team, with the parent's font, and given its looks.
    static TfmRiepilogoSquadra* CreateForSquadra(TCNTeam* team, QWidget* parent);

    TCNTeam* Team = nullptr; // not owned
    QString LastImageName;   // the Logo last loaded; "xxx" until the first refresh

    TQVXImage* imLogo;
    TStaticText* Description;
    TStaticText* Lable;
    TStaticText* Score;
    TStaticText* TimeStr;
    QWidget* Bordo;

    // Refreshes the boxes from the team (the totals recomputed first). Raises
    // when a box names no property of the team.
    void Assign(TCNTeam* source);
    // Fonts and colours.
    void UpdateGUI();

    // The boxes bound by name, in the order they were created.
    QList<TStaticText*> ValueBoxes() const;
    TStaticText* Box(const QString& name) const;

private:
    QList<TLabel*> FShotCaptions; // over and beside the shot columns
    QList<TLabel*> FStatCaptions; // left of the other counters
    TStaticText* AddBox(const QString& name, int left, int top, int width, int height,
                        const QString& hint);
    TLabel* AddCaption(const QString& name, const QString& caption, int left, int top, int width,
                       Qt::Alignment alignment);
    void LoadLogo(const TCNTeam& team);
    void ApplyJerseyColors(const TCNTeam& team);
};
