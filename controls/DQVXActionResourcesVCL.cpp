/*
 * Builds the shared module of data-set and form actions with their icon-font pictures. A fixed
 * table of 144 icon names feeds two icon-font image lists: the 24-pixel list gets every name and
 * the 16-pixel collection gets only the names flagged for it. A second table of 20 rows creates
 * each action, stores it in its module member, adds it to the action list and sets its texts,
 * shortcut and icon. Instance creates the one module on its first call and registers
 * FreeActionResources to run as the application shuts down. Exists asks without creating it.
 */
#include "controls/DQVXActionResourcesVCL.h"

#include "foundation/QVLibMessages.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace {

// The position of a name here is its position in both name lists built by the constructor. The
// second field decides whether the 16-pixel collection gets the name too. Every action icon named
// in Actions is flagged true, so it is found in both lists.
constexpr TActionResourceIcon Icons[] = {
    {"magnify", true},
    {"arrow-left-thick", true},
    {"arrow-left-bold", true},
    {"arrow-right-bold", true},
    {"arrow-right-thick", true},
    {"note-text", true},
    {"file-check", true},
    {"content-save-all", true},
    {"close", true},
    {"check", true},
    {"arrow-up-bold", true},
    {"arrow-down-bold", true},
    {"content-duplicate", true},
    {"content-save", true}, // 13, named by the editor pop-up menu
    {"file-find", true},    // 14, named by the editor pop-up menu
    {"redo", true},
    {"undo", true},
    {"star", true},
    {"file", true},
    {"file-document", true},
    {"folder", true},
    {"printer", true},
    {"exit-to-app", true},
    {"content-cut", true},
    {"content-copy", true},
    {"content-paste", true},
    {"format-font", true},
    {"format-bold", true},
    {"format-italic", true},
    {"format-underline", true},
    {"format-align-left", true},
    {"format-align-center", true},
    {"format-align-right", true},
    {"format-align-justify", true},
    {"format-list-bulleted", true},
    {"format-list-numbered", true},
    {"format-size", true},
    {"format-color-text", true},
    {"format-indent-increase", true},
    {"format-indent-decrease", true},
    {"plus", true},
    {"minus", true},
    {"pencil", true},
    {"delete", true},
    {"refresh", true},
    {"cancel", true},
    {"folder-open", true}, // 46, named by the editor pop-up menu
    {"help-circle", true},
    {"information", true},
    {"alert", true},
    {"alert-circle", true},
    {"cog", true},
    {"account", true},
    {"account-group", true},
    {"calendar", true},
    {"clock-outline", true},
    {"filter", true},
    {"filter-remove", true},
    {"sort-ascending", true},
    {"sort-descending", true},
    {"eye", true},
    {"eye-off", true},
    {"lock", true},
    {"lock-open", true},
    {"home", true},
    {"arrow-up", true},
    {"arrow-down", true},
    {"arrow-left", true},
    {"arrow-right", true},
    {"chevron-up", true},
    {"chevron-down", true},
    {"chevron-left", true},
    {"chevron-right", true},
    {"page-first", true},
    {"page-last", true},
    {"skip-previous", true},
    {"skip-next", true},
    {"database", true},
    {"database-plus", true},
    {"database-remove", true},
    {"table", true},
    {"table-plus", true},
    {"table-remove", true},
    {"file-export", true},
    {"file-import", true},
    {"file-pdf-box", true},
    {"file-excel", true},
    {"file-word", true},
    {"file-image", true},
    {"image", true},
    {"palette", true},
    {"email", true},
    {"web", true},
    {"link", true},
    {"link-off", true},
    {"download", true},
    {"upload", true},
    {"share-variant", true},
    {"printer-eye", true},
    {"magnify-plus", true},
    {"magnify-minus", true},
    {"fullscreen", true},
    {"fullscreen-exit", true},
    {"view-list", true},
    {"view-grid", true},
    {"view-column", true},
    {"format-list-checks", true},
    {"checkbox-marked", true},
    {"checkbox-blank-outline", true},
    {"radiobox-marked", true},
    {"radiobox-blank", true},
    {"star-outline", true},
    {"heart", true},
    {"bookmark", true},
    {"tag", true},
    {"tag-multiple", true},
    {"key", true},
    {"lightbulb", true},
    {"flag", true},
    {"bell", false},
    {"timer", false},
    {"stop", false},
    {"file-remove", true}, // 122, named by the editor pop-up menu
    {"play", false},
    {"pause", false},
    {"basketball", false},
    {"whistle", false},
    {"trophy", false},
    {"chart-bar", false},
    {"chart-line", false},
    {"chart-pie", false},
    {"poll", false},
    {"numeric", false},
    {"format-text", false},
    {"text-box", false},
    {"text-box-outline", false},
    {"note-text-outline", false},
    {"clipboard", false},
    {"clipboard-text", false},
    {"content-save-edit", false},
    {"file-document-edit", false},
    {"file-restore", false},
    {"folder-plus", false},
    {"folder-remove", false},
};
// Pins the table at 144 entries. Adding or removing a name fails to compile until this count is
// changed as well.
static_assert(std::size(Icons) == 144);

using TMessage = QString (*)();

// One instantiation per action class gives a plain function pointer, which a row can hold without
// a capture.
template <class T> TAction* Make(QObject* owner) {
    return new T(owner);
}

// The module's actions as it defines them, each with a maker and the member
// it is kept in; the data-set and client-data-set actions then take the
// library's texts for caption and hint.
struct TActionRow {
    // Creates the concrete action, owned by the given object.
    TAction* (*Create)(QObject* owner);
    // Casts the new action back to its class and writes it into the module member the row names.
    void (*Store)(TDmActionResources& module, TAction* action);
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;
    const char* Icon;
    TShortCut ShortCut;
    // When null, Caption is used as Latin-1 text; when set, the function is called at
    // construction. The language in effect at that moment therefore decides the text.
    TMessage TranslatedCaption;
    TMessage TranslatedHint;
};

// Expands to three row fields: the maker, a captureless lambda that converts to the Store pointer,
// and the member name as a string. That string also becomes the action's object name, so each
// object name matches its member.
#define CN_ROW(Member, Class)                                                                      \
    &Make<Class>, [](TDmActionResources& m, TAction* a) { m.Member = static_cast<Class*>(a); },    \
        #Member

// Actions reach the action list in this row order.
const TActionRow Actions[] = {
    {CN_ROW(QVDataSetSearch, TQVDataSetSearch), "QVDataSet", "Search", "Search in table", "magnify",
     4146, &STR_SEARCH, &STR_SEARCH_HINT},
    {CN_ROW(QVDataSetFirst, TQVDataSetFirst), "QVDataSet", "First", "First record",
     "arrow-left-thick", scNone, &NAVIGATOR_FIRST, &NAVIGATOR_FIRST_HINT},
    {CN_ROW(QVDataSetPrior, TQVDataSetPrior), "QVDataSet", "Prior", "Prior record",
     "arrow-left-bold", scNone, &NAVIGATOR_PREV, &NAVIGATOR_PREV_HINT},
    {CN_ROW(QVDataSetNext, TQVDataSetNext), "QVDataSet", "Next", "Next record", "arrow-right-bold",
     scNone, &NAVIGATOR_SUCC, &NAVIGATOR_SUCC_HINT},
    {CN_ROW(QVDataSetLast, TQVDataSetLast), "QVDataSet", "Last", "Last record", "arrow-right-thick",
     scNone, &NAVIGATOR_LAST, &NAVIGATOR_LAST_HINT},
    {CN_ROW(QVDataSetInsert, TQVDataSetInsert), "QVDataSet", "New", "New record", "note-text", 4148,
     &NAVIGATOR_NEW, &NAVIGATOR_NEW_HINT},
    {CN_ROW(QVDataSetDelete, TQVDataSetDelete), "QVDataSet", "Delete", "Delete current record",
     "file-remove", 4150, &NAVIGATOR_DELETE, &NAVIGATOR_DELETE_HINT},
    {CN_ROW(QVDataSetEdit, TQVDataSetEdit), "QVDataSet", "Edit", "Edit current record",
     "file-check", 4149, &NAVIGATOR_EDIT, &NAVIGATOR_EDIT_HINT},
    {CN_ROW(QVDataSetPost, TQVDataSetPost), "QVDataSet", "Post", "Post changes", "content-save",
     scNone, &NAVIGATOR_POST, &NAVIGATOR_POST_HINT},
    {CN_ROW(QVDataSetCancel, TQVDataSetCancel), "QVDataSet", "Cancel", "Cancel edits", "close",
     scNone, &NAVIGATOR_CANCEL, &NAVIGATOR_CANCEL_HINT},
    {CN_ROW(QVDataSetRefresh, TQVDataSetRefresh), "QVDataSet", "Refresh", "Refresh data",
     "content-duplicate", scNone, &NAVIGATOR_REFRESH, &NAVIGATOR_REFRESH_HINT},
    {CN_ROW(QVClientDataSetApplyUpdates, TQVClientDataSetApplyUpdates), "QVClientDataSet",
     "Apply changes", "Apply changes permanently", "redo", scNone, &APPLY_UPDATES,
     &APPLY_UPDATES_HINT},
    {CN_ROW(QVClientDataSetCancelUpdates, TQVClientDataSetCancelUpdates), "QVClientDataSet",
     "Cancel changes", "Cancel changes e return to previous values", "undo", scNone,
     &CANCEL_UPDATES, &CANCEL_UPDATES_HINT},
    {CN_ROW(QVClientDataSetSaveToFile, TQVClientDataSetSaveToFile), "QVClientDataSet", "Save",
     "Save to file", "content-save", scNone, &QVLibMessages::SAVE_TO_FILE, &SAVE_TO_FILE_HINT},
    {CN_ROW(QVCreate, TQVCreate), "QVAction", "New", "New", "note-text", scCtrl | 116, nullptr,
     nullptr},
    {CN_ROW(QVDelete, TQVDelete), "QVAction", "Delete", "Delete", "file-remove", 118, nullptr,
     nullptr},
    {CN_ROW(QVSearch, TQVSearch), "QVAction", "Search", "Search", "magnify", 114, nullptr, nullptr},
    {CN_ROW(QVStore, TQVStore), "QVAction", "Store", "Store", "content-save", 121, nullptr,
     nullptr},
    {CN_ROW(QVModalResultOK, TQVModalResultOK), "QVAction", "OK", "Confirm and close", "star",
     scNone, nullptr, nullptr},
    {CN_ROW(QVModalResultCancel, TQVModalResultCancel), "QVAction", "Cancel", "Cancel and exit",
     "close", scNone, nullptr, nullptr},
};
#undef CN_ROW

// Holds the only module. It is null before the first Instance and again after FreeActionResources.
std::unique_ptr<TDmActionResources>& Singleton() {
    static std::unique_ptr<TDmActionResources> module;
    return module;
}

} // namespace

// A view over the whole 144-entry table, which lives for the whole program.
std::span<const TActionResourceIcon> ActionResourceIcons() {
    return Icons;
}

// The three child objects take the module as parent, so they are destroyed with it. The sizes 16
// and 24 separate the collection from the full list.
TDmActionResources::TDmActionResources(QObject* owner)
    : QObject(owner), ActionList(new TQVXActionList(this)),
      SVGImageCollection(new TIconFontImageList(this, 16)),
      ImagesSVG(new TIconFontImageList(this, 24)) {
    setObjectName(QStringLiteral("DmActionResources"));
    ActionList->setObjectName(QStringLiteral("ActionList"));
    SVGImageCollection->setObjectName(QStringLiteral("SVGImageCollection"));
    ImagesSVG->setObjectName(QStringLiteral("ImagesSVG"));
    // Both lists keep table order, so the collection skips the unflagged names but keeps the
    // others in their relative order.
    QStringList all, collection;
    for (const TActionResourceIcon& icon : Icons) {
        all.append(QString::fromLatin1(icon.Name));
        if (icon.InCollection)
            collection.append(QString::fromLatin1(icon.Name));
    }
    ImagesSVG->AddNames(all);
    SVGImageCollection->AddNames(collection);

    // Every action is parented to the module and also added to ActionList, in row order. The image
    // index is looked up in the full list, while the displayed icon comes from the 16-pixel
    // collection.
    for (const TActionRow& row : Actions) {
        TAction* action = row.Create(this);
        row.Store(*this, action);
        action->setObjectName(QString::fromLatin1(row.Name));
        ActionList->AddAction(action);
        action->SetCategory(QString::fromLatin1(row.Category));
        action->SetCaption(row.TranslatedCaption ? row.TranslatedCaption()
                                                 : QString::fromLatin1(row.Caption));
        action->SetHint(row.TranslatedHint ? row.TranslatedHint() : QString::fromLatin1(row.Hint));
        action->SetShortCut(row.ShortCut);
        const QString icon = QString::fromLatin1(row.Icon);
        action->SetImageIndex(ImagesSVG->IndexOf(icon));
        // The list of the actions holds no pictures: the icon comes from the font.
        action->setIcon(SVGImageCollection->Icon(icon));
    }
}

TDmActionResources::~TDmActionResources() = default;

// The static flag is separate from the module pointer. If the module is freed and later created
// again, the post routine is still registered only once.
TDmActionResources* TDmActionResources::Instance() {
    auto& module = Singleton();
    if (!module) {
        static bool routineAdded = false;
        if (!routineAdded) {
            // Freed while the application still exists: its actions are QObjects.
            qAddPostRoutine(&FreeActionResources);
            routineAdded = true;
        }
        module = std::make_unique<TDmActionResources>();
    }
    return module.get();
}

// Only tests the pointer and never creates the module, unlike the accessors below.
bool TDmActionResources::Exists() {
    return Singleton() != nullptr;
}

// Calling this creates the module if it does not exist yet.
TIconFontImageList* TDmActionResources::GetSingletonActionImageCollection() {
    return Instance()->SVGImageCollection;
}

TIconFontImageList* TDmActionResources::GetSingletonActionImageList() {
    return Instance()->ImageList();
}

// A zero or negative new DPI returns at once, before the division. For example, size 24 going from
// 96 to 144 DPI becomes lround(24 × 96 / 144) = 16. Only the 24-pixel list is resized; the
// 16-pixel collection keeps its size.
void TDmActionResources::DpiChanged(QObject* /*Sender*/, int AOldDPI, int ANewDPI) {
    if (ANewDPI <= 0)
        return;
    // Old over new, as the module has always done.
    ImagesSVG->SetSize(
        int(std::lround(double(ImagesSVG->Size()) * double(AOldDPI) / double(ANewDPI))));
}

// Does nothing with the report, so a missing icon font changes nothing here.
void TDmActionResources::ImagesFontMissing(const QString& /*AFontName*/) {}

// Destroys the module and its actions. A later Instance builds a fresh one.
void FreeActionResources() {
    Singleton().reset();
}
