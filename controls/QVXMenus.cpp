/*
 * Makes recent-file captions and refills the pop-up menu from its file list. Setting either the
 * list or the maximum rebuilds the whole menu: old items are detached and deleted later, then one
 * item per file up to the maximum is created.
 */
#include "controls/QVXMenus.h"

#include <algorithm>

TQVXMainMenu::TQVXMainMenu(QWidget* owner) : TMainMenu(owner) {}

TQVXMenuItem::TQVXMenuItem(QObject* owner) : TMenuItem(owner) {}

namespace {

// Longer names are shortened; their last part is what tells files apart.
constexpr int MaxCaptionLength = 110;
constexpr int KeptHead = 3;
// A 200-character name becomes its first 3 characters, "...", and its last 107: 113 characters in
// all.
constexpr int KeptTail = 107;

} // namespace

QString HistoryItemCaption(const QString& fileName) {
    QString caption = fileName;
    if (caption.size() > MaxCaptionLength)
        caption = fileName.left(KeptHead) + QStringLiteral("...") + fileName.right(KeptTail);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

TQVXPopupMenu::TQVXPopupMenu(QWidget* owner) : TPopupMenu(owner) {}

void TQVXPopupMenu::SetHistoryfiles(const QStringList& value) {
    FHistoryfiles = value;
    RebuildItems();
}

void TQVXPopupMenu::SetMaxHistoryfiles(int value) {
    FMaxHistoryfiles = value;
    RebuildItems();
}

void TQVXPopupMenu::RebuildItems() {
    // An item may be rebuilding the menu from its own click: it goes once
    // the click is over.
    while (Count() > 0) {
        TMenuItem* item = Items(Count() - 1);
        Remove(item);
        item->deleteLater();
    }
    // A list shorter than the maximum gives one item per file; a maximum of zero or below gives
    // none.
    const int count = std::min<int>(FMaxHistoryfiles, int(FHistoryfiles.size()));
    for (int i = 0; i < count; ++i) {
        const QString fileName = FHistoryfiles[i];
        auto* item = new TQVXMenuItem(this);
        item->SetCaption(HistoryItemCaption(fileName));
        item->SetTag(i);
        item->SetHint(fileName);
        // The name is captured by value, so the item keeps reporting its own file even after the
        // list changes.
        item->OnClick = [this, fileName](TMenuItem* sender) {
            if (OnHistoryItemClick)
                OnHistoryItemClick(sender, fileName);
        };
        Add(item);
        if (OnMenuItemCreate)
            OnMenuItemCreate(this, item);
    }
}
