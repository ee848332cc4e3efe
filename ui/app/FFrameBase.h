#pragma once

// The base of the program's frames: each translates itself when created, as
// the forms do (FBase.h), from one file per level of its definition. Several
// instances of one frame on one owner are named "fmPlayer", "fmPlayer_1", ...
// while they are built, and all of them read the file of "fmPlayer". Frames
// do not scale themselves: the form holding them does.

#include "controls/QVMultiLanguageVCL.h"
#include "platform/ui/Forms.h"

class TfrBase : public TFrame {
    Q_OBJECT
    // The help page F1 opens while a control of the frame has the focus (0: the form's).
    Q_PROPERTY(int HelpContext READ HelpContext WRITE SetHelpContext)
public:
    explicit TfrBase(QWidget* parent = nullptr);
    ~TfrBase() override;

    // The frame's translator, created on first use with the frame as owner.
    TFormTranslatorVCL* FormTranslator();

    // Set by a descendant's constructor: the frame keeps its design texts.
    bool NoTranslateForm = false;

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // The frame is being let go and waits for its deletion: out of sight,
    // deaf to input, and its action lists never updated again.
    void LetGo();

protected:
    // One level of the definition is complete: the frame takes the level's
    // name (with "_1", "_2", ... when its owner already holds one of that
    // name) and the level gets its translation file.
    void ReadState(const QString& levelName);
    void Loaded() override;

private:
    TFormTranslatorVCL* FFormTranslator = nullptr; // owned by the frame
    int FHelpContext = 0;
};
