#pragma once

// The shared action module: one instance of each library action, with the
// captions and hints of the library's messages, and the two icon lists every
// library window takes its icons from. Created on first use, freed when the
// application ends (or by FreeActionResources).
//
// Icons come from the icon font by name. Both lists are read from one table,
// so an index in the image list is the same wherever it is named: the image
// list holds all 144 icons at 24 pixels; the image collection the 120 marked
// for it, in the same order.

#include "controls/QVXActnList.h"
#include "platform/ui/IconFont.h"

#include <QObject>
#include <QString>

#include <span>

class TDmActionResources : public QObject {
    Q_OBJECT
public:
    explicit TDmActionResources(QObject* owner = nullptr);
    ~TDmActionResources() override;

    // The singleton's lists, creating it when missing.
    static TIconFontImageList* GetSingletonActionImageCollection();
    static TIconFontImageList* GetSingletonActionImageList();
    // The singleton, creating it when missing.
    static TDmActionResources* Instance();
    // Whether the singleton exists now.
    static bool Exists();

    TIconFontImageList* ImageList() const { return ImagesSVG; }

    // A window moved to a screen of another resolution: the image list's size
    // times AOldDPI over ANewDPI, rounded. Nothing calls it on a screen
    // change, as Qt scales the icons itself.
    void DpiChanged(QObject* Sender, int AOldDPI, int ANewDPI);
    // The icon font is missing: the lists draw placeholders; nothing more to do.
    void ImagesFontMissing(const QString& AFontName);

    TQVXActionList* ActionList;
    TIconFontImageList* SVGImageCollection;
    TIconFontImageList* ImagesSVG;

    TQVDataSetSearch* QVDataSetSearch;
    TQVDataSetFirst* QVDataSetFirst;
    TQVDataSetPrior* QVDataSetPrior;
    TQVDataSetNext* QVDataSetNext;
    TQVDataSetLast* QVDataSetLast;
    TQVDataSetInsert* QVDataSetInsert;
    TQVDataSetDelete* QVDataSetDelete;
    TQVDataSetEdit* QVDataSetEdit;
    TQVDataSetPost* QVDataSetPost;
    TQVDataSetCancel* QVDataSetCancel;
    TQVDataSetRefresh* QVDataSetRefresh;
    TQVClientDataSetApplyUpdates* QVClientDataSetApplyUpdates;
    TQVClientDataSetCancelUpdates* QVClientDataSetCancelUpdates;
    TQVClientDataSetSaveToFile* QVClientDataSetSaveToFile;
    TQVCreate* QVCreate;
    TQVDelete* QVDelete;
    TQVSearch* QVSearch;
    TQVStore* QVStore;
    TQVModalResultOK* QVModalResultOK;
    TQVModalResultCancel* QVModalResultCancel;
};

// Frees the singleton; the next request makes a new one. Runs when the
// application ends; tests call it to start afresh.
void FreeActionResources();

// One icon of the module's table.
struct TActionResourceIcon {
    const char* Name;
    bool InCollection; // also in the image collection
};
// The table, in image-list order.
std::span<const TActionResourceIcon> ActionResourceIcons();
