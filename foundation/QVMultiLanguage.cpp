/*
 * Holds the process-wide translation settings and translates runtime messages and form component
 * properties from XML files in a repository folder, one subfolder per language code. Messages go
 * through a single translator that keeps one open file per unit and, in update mode, adds and
 * repairs entries as they are asked for. A form translator holds one file per inherited form
 * level, chained base to top, and copies translations onto the owner's named components. In update
 * mode it marks every entry deleted, walks the components to revive or add entries, then saves.
 * Nothing is translated until a repository path is set and the translation language differs from
 * the original.
 */
#include "foundation/QVMultiLanguage.h"

#include "foundation/QVTrxClientDataSet.h"
#include "platform/comp/Components.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <exception>

namespace {

// Folder codes of the languages, indexed by TAppLanguage value: AppLanguageCode reads by position
// and CodeToAppLanguage searches by position, so this order must follow the enumeration.
const std::array<const char*, AppLanguageCount> LanguageCodes = {"ITA", "ENG", "DEU",
                                                                 "ESP", "FRA", "PTG"};

// The engine's state: one per process, set up before first use and torn down
// at the end of the program.
struct TMultiLanguageState {
    // The language the built-in texts are written in; translation runs only while
    // TranslateLanguage differs from it.
    TAppLanguage OriginalLanguage = mlEnglish;
    TAppLanguage TranslateLanguage = mlItalian;
    TAppLanguage DataLanguage = mlEnglish;
    // Searched for codes by substring; a ';' in it counts as more than one data language.
    QString DataLanguageList;
    // Empty, or ending in '/' as SetRepositoryPath leaves it; language codes and TrxDefine.xml are
    // appended to it with no separator.
    QString RepositoryPath;
    // Set by InitMultiLanguage; while true, message lookups create missing folders and files, add
    // missing entries and repair changed ones, and lookup errors are not swallowed.
    bool UpdateMode = false;
    // Class and property pairs to translate, opened by InitMultiLanguage from TrxDefine.xml; form
    // translation finds no property to handle while it is absent or closed.
    std::unique_ptr<TCDSTrxPropList> PropertyList;
    std::unique_ptr<TMessageTranslator> MessageTranslator;
    // Filled on demand by GetTrxRepository, one slot per repository type and language.
    std::unique_ptr<TCDSTrxRepository> RepositoryCache[ReposTypeCount][AppLanguageCount];

    // Both languages start as English and the path empty, so TranslationActive is false until
    // InitMultiLanguage or the setters change them; the translator exists from the start because
    // both setters empty its cache.
    TMultiLanguageState() {
        MessageTranslator = std::make_unique<TMessageTranslator>();
        TranslateLanguage = mlEnglish;
        DataLanguage = OriginalLanguage;
    }

    // Tears down in a fixed order: the property list is saved and closed, then the cached
    // repositories are released, then the message translator, whose destructor closes its open
    // files.
    ~TMultiLanguageState() {
        // Only a maintenance run (update mode) can have changed the list.
        if (PropertyList) {
            try {
                PropertyList->SaveReformatXMLUTF8(false);
            } catch (const Exception&) {
                // Nothing can be reported at the end of the program.
            }
            PropertyList->Close();
            PropertyList.reset();
        }
        for (auto& row : RepositoryCache)
            for (auto& repository : row)
                repository.reset();
        MessageTranslator.reset();
    }
};

// Built on the first call, with initialisation the language runs only once, and destroyed with the
// other statics after main returns.
TMultiLanguageState& State() {
    static TMultiLanguageState state;
    return state;
}

} // namespace

// Raises std::out_of_range for a value outside the table instead of reading past it.
QString AppLanguageCode(TAppLanguage language) {
    return QString::fromLatin1(LanguageCodes.at(static_cast<size_t>(language)));
}

// ---------------------------------------------------------------------------
// TMessageTranslator

TMessageTranslator::TMessageTranslator(QObject* AOwner) : QObject(AOwner) {}

// Closes every cached file as the translator goes.
TMessageTranslator::~TMessageTranslator() {
    EmptyCache();
}

// Raises instead of returning an empty path, since appending a language code to nothing would give
// a bare relative folder name.
QString TMessageTranslator::GetRepositoryPath() const {
    const QString& path = State().RepositoryPath;
    if (path.isEmpty())
        throw EMultiLanguageException(QStringLiteral("Translation Error! RepositoryPath not set!"));
    return path;
}

// No separator is added because the path already ends in '/': '/data/trx/' with code DEU gives
// '/data/trx/DEU'.
QString TMessageTranslator::GetPathOfCurrentLanguage() const {
    return GetRepositoryPath() + AppLanguageCode(CurrentLanguage());
}

// E.g. repository '/data/trx/', code DEU and unit QVLibMessages give
// '/data/trx/DEU/Units/QVLibMessages.xml'.
QString TMessageTranslator::GetFullFileName(const QString& IDFile) const {
    return GetPathOfCurrentLanguage() + QStringLiteral("/Units/") + IDFile + QStringLiteral(".xml");
}

// Read from the shared state at each call, so a translator opened earlier stays on the file of the
// language it was opened for; SetTranslateLanguage empties the cache for that reason.
TAppLanguage TMessageTranslator::CurrentLanguage() const {
    return State().TranslateLanguage;
}

// Unit names in the order their files were opened.
QStringList TMessageTranslator::CacheList() const {
    QStringList names;
    for (const auto& entry : FCacheList)
        names.append(entry.first);
    return names;
}

// Linear search ignoring case, so 'qvlibmessages' finds the cached 'QVLibMessages' file.
int TMessageTranslator::IndexOfCache(const QString& IDFile) const {
    for (size_t i = 0; i < FCacheList.size(); ++i)
        if (SameText(FCacheList[i].first, IDFile))
            return static_cast<int>(i);
    return -1;
}

TCDSTranslator* TMessageTranslator::CachedTranslator(const QString& IDFile) const {
    const int index = IndexOfCache(IDFile);
    return index < 0 ? nullptr : FCacheList[static_cast<size_t>(index)].second.get();
}

// Each translator leaves the list before it is closed, so a Close that raises cannot leave it in
// the cache, and the object is freed during unwinding.
void TMessageTranslator::EmptyCache() {
    while (!FCacheList.empty()) {
        std::unique_ptr<TCDSTranslator> translator = std::move(FCacheList.back().second);
        FCacheList.pop_back();
        translator->Close();
    }
}

// Leaves Result as it was while translation is inactive. Otherwise it sets Result to the stored
// translation trimmed on the right, or clears it when there is no file, no original text or no
// entry, so callers fall back to a built-in text.
void TMessageTranslator::TranslateMessage(const QString& IDFile, const QString& IDMessage,
                                          const QString& OriginalMessage,
                                          const QString& DefaultTranslation, QString& Result) {
    if (!TranslationActive())
        return;

    const bool updateMode = State().UpdateMode;
    TCDSTranslator* translator = CachedTranslator(IDFile);
    // A unit's file is opened on first use and stays cached until the language or repository
    // changes.
    if (!translator) {
        const QString fileName = GetFullFileName(IDFile);
        std::unique_ptr<TCDSTranslator> opened;
        // In update mode the folder is created and the translator opened even for a missing file,
        // so entries can be added and saved.
        if (updateMode) {
            const QString folder = QFileInfo(fileName).path();
            if (!QDir().mkpath(folder))
                throw EMultiLanguageException(Format(
                    QStringLiteral("Translation Error! Cannot create directory %s"), {folder}));
            opened = std::make_unique<TCDSTranslator>(nullptr, CurrentLanguage(), fileName);
        } else if (QFileInfo::exists(fileName)) {
            opened = std::make_unique<TCDSTranslator>(nullptr, CurrentLanguage(), fileName);
        }
        if (opened) {
            opened->OpenCDS(); // on failure the new translator goes and the error passes on
            // Drops any earlier translator under the same name, so the cache keeps one per unit.
            const int index = IndexOfCache(IDFile);
            if (index >= 0)
                FCacheList.erase(FCacheList.begin() + index);
            translator = opened.get();
            FCacheList.emplace_back(IDFile, std::move(opened));
        }
    }

    // An empty original is never looked up or recorded.
    if (!translator || OriginalMessage.isEmpty()) {
        Result.clear();
        return;
    }

    // Messages share the component name 'Message' and are told apart by their ID.
    if (!translator->FindEntry(QStringLiteral("Message"), IDMessage)) {
        // A new entry is marked '!' when there is no default translation and '@' when it takes the
        // default.
        if (updateMode) {
            translator->Append();
            translator->TypeField()->SetAsStringValue(QStringLiteral("M"));
            translator->CompNameField()->SetAsStringValue(QStringLiteral("Message"));
            translator->PropNameField()->SetAsStringValue(IDMessage);
            translator->OrigValueField()->SetAsStringValue(OriginalMessage);
            translator->TrxField()->SetAsStringValue(DefaultTranslation);
            translator->StatusField()->SetAsStringValue(
                DefaultTranslation.isEmpty() ? QStringLiteral("!") : QStringLiteral("@"));
            translator->DeletedField()->SetAsBooleanValue(false);
            translator->Post();
        }
        // A just-added entry is not returned; the caller shows its own text.
        Result.clear();
        return;
    }

    // Read before the update-mode repairs; only a replaced default changes it.
    QString candidate = TrimRight(translator->TrxField()->AsString());
    if (updateMode) {
        // Enters edit state once, so all the repairs below are posted together at the end.
        const auto edit = [translator] {
            if (translator->State() != dsEdit)
                translator->Edit();
        };
        // Clears the deleted mark, so an entry still in use is not treated as deleted.
        if (translator->DeletedField()->AsBoolean()) {
            edit();
            translator->DeletedField()->SetAsBooleanValue(false);
        }
        // A default replaces an empty translation or one still marked '@' (taken from a default),
        // while a translation with any other status is kept. E.g. with Italian selected in update
        // mode, an entry stored under '@' takes the table's new Italian text.
        if (!DefaultTranslation.isEmpty() &&
            (translator->TrxField()->AsString().isEmpty() ||
             translator->StatusField()->AsString() == QStringLiteral("@"))) {
            edit();
            translator->TrxField()->SetAsStringValue(DefaultTranslation);
            translator->StatusField()->SetAsStringValue(QStringLiteral("@"));
            candidate = DefaultTranslation;
        }
        // A changed original marks the entry '?' but keeps and returns the old translation until
        // it is checked.
        if (translator->OrigValueField()->AsString() != OriginalMessage) {
            edit();
            translator->OrigValueField()->SetAsStringValue(OriginalMessage);
            translator->StatusField()->SetAsStringValue(QStringLiteral("?"));
        }
        if (translator->State() == dsEdit)
            translator->Post();
    }
    Result = candidate;
}

// ---------------------------------------------------------------------------
// Module routines

void InitMultiLanguage(const QString& RepositoryPath, TAppLanguage TranslateLanguage,
                       bool UpdateMode, TAppLanguage OriginalLanguage) {
    // The original language is set before the setters run, so TranslationActive is right as soon
    // as they return; the setters also empty the message cache when the language or path changes.
    TMultiLanguageState& state = State();
    state.OriginalLanguage = OriginalLanguage;
    SetTranslateLanguage(TranslateLanguage);
    SetRepositoryPath(RepositoryPath);
    state.UpdateMode = UpdateMode;

    // The old list is released first and the new one stored only after it opens, so a failed open
    // leaves no list and the error passes to the caller.
    state.PropertyList.reset();
    auto list = std::make_unique<TCDSTrxPropList>(nullptr);
    // With an empty path this is the bare name TrxDefine.xml.
    list->SetFileName(state.RepositoryPath + QStringLiteral("TrxDefine.xml"));
    list->OpenCDS();
    state.PropertyList = std::move(list);
}

// An empty code means English, and matching is case-sensitive: 'DEU' gives the value at position 2
// of the code table, while 'deu' raises.
TAppLanguage CodeToAppLanguage(const QString& Code) {
    if (Code.isEmpty())
        return mlEnglish;
    for (int i = 0; i < AppLanguageCount; ++i)
        if (Code == QLatin1String(LanguageCodes[static_cast<size_t>(i)]))
            return static_cast<TAppLanguage>(i);
    throw EMultiLanguageException(Format(
        QStringLiteral("Translator Error! Language corresponding to %s not allowed."), {Code}));
}

TAppLanguage GetOriginalLanguage() {
    return State().OriginalLanguage;
}

TAppLanguage GetTranslateLanguage() {
    return State().TranslateLanguage;
}

// A real change empties the cache, since the cached files belong to the old language's folder.
void SetTranslateLanguage(TAppLanguage Language) {
    TMultiLanguageState& state = State();
    if (Language == state.TranslateLanguage)
        return;
    state.TranslateLanguage = Language;
    state.MessageTranslator->EmptyCache();
}

QString GetTrxRepositoryPath() {
    return State().RepositoryPath;
}

// E.g. '/data/trx' is stored as '/data/trx/'. The comparison is with the stored form, so passing
// the same path again without its slash empties the cache again.
void SetRepositoryPath(const QString& Path) {
    TMultiLanguageState& state = State();
    if (Path == state.RepositoryPath)
        return;
    state.RepositoryPath = Path;
    // An empty path stays empty: it means "no repository", never the root folder.
    if (!Path.isEmpty() && !state.RepositoryPath.endsWith(QLatin1Char('/')))
        state.RepositoryPath += QLatin1Char('/');
    state.MessageTranslator->EmptyCache();
}

bool GetUpdateMode() {
    return State().UpdateMode;
}

// Needs both a language other than the original and a repository; message lookups and form
// translation return at once otherwise.
bool TranslationActive() {
    const TMultiLanguageState& state = State();
    return state.TranslateLanguage != state.OriginalLanguage && !state.RepositoryPath.isEmpty();
}

namespace {

// Outside update mode a translation file that cannot be read must not keep a
// message from showing: the lookup then counts as finding nothing. In update
// mode the error (naming the file) goes to the maintainer.
void LookUp(const QString& IDFile, const QString& IDMessage, const QString& OriginalMessage,
            const QString& DefaultTranslation, QString& Result) {
    TMultiLanguageState& state = State();
    if (state.UpdateMode) {
        state.MessageTranslator->TranslateMessage(IDFile, IDMessage, OriginalMessage,
                                                  DefaultTranslation, Result);
        return;
    }
    // Errors are swallowed only here, outside update mode; EAbort still passes on, so a silent
    // abort is not turned into an empty text.
    try {
        state.MessageTranslator->TranslateMessage(IDFile, IDMessage, OriginalMessage,
                                                  DefaultTranslation, Result);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        Result.clear();
    }
}

// The general rule: Text1 is the Italian text, Text2 the text of Lang2.
QString GetTranslatedMessage2(const QString& IDFile, const QString& IDMessage, const QString& Text1,
                              const QString& Text2, TAppLanguage Lang2) {
    const TMultiLanguageState& state = State();
    const bool hasRepository = !state.RepositoryPath.isEmpty();
    QString result;
    // Italian selected: the Italian text is used as it is, and the repository is read only when
    // that text is empty or in update mode. The lookup uses the English text as the original and
    // the Italian as the default, and when it gives nothing the English text is used.
    if (state.TranslateLanguage == mlItalian) {
        result = Text1;
        if ((result.isEmpty() || state.UpdateMode) && hasRepository) {
            LookUp(IDFile, IDMessage, Text2, Text1, result);
            if (result.isEmpty())
                result = Text2;
        }
    } else if (state.TranslateLanguage == Lang2) {
        // The second language selected: the same as for Italian, with the roles of the two texts
        // swapped.
        result = Text2;
        if ((result.isEmpty() || state.UpdateMode) && hasRepository) {
            LookUp(IDFile, IDMessage, Text1, Text2, result);
            if (result.isEmpty())
                result = Text1;
        }
    } else if (state.OriginalLanguage == Lang2) {
        // Any other language: the original language's text is the key, with no default, and is
        // shown itself when no translation is found.
        if (hasRepository)
            LookUp(IDFile, IDMessage, Text2, QString(), result);
        if (result.isEmpty())
            result = Text2;
    } else if (state.OriginalLanguage == mlItalian) {
        if (hasRepository)
            LookUp(IDFile, IDMessage, Text1, QString(), result);
        if (result.isEmpty())
            result = Text1;
    }
    return result;
}

} // namespace

// English is passed as the second language.
QString GetTranslatedMessage(const QString& IDFile, const QString& IDMessage,
                             const QString& ItalianText, const QString& EnglishText) {
    return GetTranslatedMessage2(IDFile, IDMessage, ItalianText, EnglishText, mlEnglish);
}

bool HasSeveralDataLanguages() {
    return State().DataLanguageList.contains(QLatin1Char(';'));
}

bool IsActiveDataLanguageCode(const QString& Code) {
    // Matches a code found anywhere in the list or equal to the data language's code; an empty
    // code does not match.
    const TMultiLanguageState& state = State();
    return (!Code.isEmpty() && state.DataLanguageList.contains(Code)) ||
           Code == AppLanguageCode(state.DataLanguage);
}

bool IsActiveDataLanguage(TAppLanguage Language) {
    return IsActiveDataLanguageCode(AppLanguageCode(Language));
}

TMessageTranslator* GetMessageTranslator() {
    return State().MessageTranslator.get();
}

TCDSTrxPropList* GetPropertyList() {
    return State().PropertyList.get();
}

// Opens each repository on first request and reuses it; a cached one whose folder differs from the
// current repository path is released and opened again.
TCDSTrxRepository* GetTrxRepository(TReposType ReposType, TAppLanguage Language) {
    TMultiLanguageState& state = State();
    auto& slot = state.RepositoryCache[ReposType][Language];
    // A repository opened for another repository folder does not answer for this one.
    if (slot && slot->RepositoryPath() != state.RepositoryPath)
        slot.reset();
    if (!slot) {
        auto repository = std::make_unique<TCDSTrxRepository>(nullptr);
        repository->SetFileName(ReposType, Language, state.RepositoryPath);
        repository->OpenCDS();
        slot = std::move(repository);
    }
    return slot.get();
}

// ---------------------------------------------------------------------------
// Form translation

QString RemoveNumericSuffix(const QString& Name) {
    // Position counted from 1; 0 when there is no '_'.
    const int position = ReversePos(QStringLiteral("_"), Name);
    // A name that is nothing but the suffix keeps it: there is no base name to share.
    if (position <= 1)
        return Name;
    // E.g. 'CustomerForm_2' has its '_' at position 13 and the rest, '2', is a number, so the
    // result is 'CustomerForm'; 'Form_A' stays as it is.
    int number = 0;
    if (!TryStrToInt(Name.mid(position), number))
        return Name;
    return Name.left(position - 1);
}

// Position of the last occurrence counted from 1, or 0 when absent or when SubText is empty; e.g.
// '_' in 'A_B_1' gives 4.
int ReversePos(const QString& SubText, const QString& Text) {
    if (SubText.isEmpty())
        return 0;
    return static_cast<int>(Text.lastIndexOf(SubText)) + 1;
}

namespace {

// The class name without namespace: the name the property list uses.
QLatin1StringView DesignName(const QMetaObject* metaObject) {
    // E.g. 'ns::TMyForm' gives 'TMyForm'.
    const QLatin1StringView name(metaObject->className());
    const qsizetype separator = name.lastIndexOf(QLatin1StringView("::"));
    return separator < 0 ? name : name.sliced(separator + 2);
}

} // namespace

// Looks first in the list's registry under the upper-cased name, then in the class registry. Only
// found classes are stored, so an unknown name is searched for again each time.
const QMetaObject* FindTrxClass(TCDSTrxPropList* List, const QString& ClassName) {
    const QString key = UpperCase(ClassName);
    if (List) {
        const auto found = List->ClassRegistry().constFind(key);
        if (found != List->ClassRegistry().constEnd())
            return found.value();
    }
    const QMetaObject* metaObject = GetClass(ClassName);
    // Every QObject is a component: the designed root class needs no registration.
    if (!metaObject && key == QLatin1String("TCOMPONENT"))
        metaObject = &QObject::staticMetaObject;
    if (metaObject && List)
        List->ClassRegistry().insert(key, metaObject);
    return metaObject;
}

// Walks the superclass chain, matching by identity or by unqualified name ignoring case, so a
// class with the same short name in another namespace also matches.
bool InheritsTrxClass(const QMetaObject* MetaObject, const QMetaObject* TrxClass) {
    if (!TrxClass)
        return false;
    const QLatin1StringView wanted = DesignName(TrxClass);
    for (const QMetaObject* mo = MetaObject; mo; mo = mo->superClass())
        if (mo == TrxClass || DesignName(mo).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct TFormTranslator::TEntry {
    QString PropertyName;
    // Passed unchanged to the property read and write calls, as the property list gives it.
    int Kind = -1;
    const QMetaObject* Class = nullptr;
};

TFormTranslator::TFormTranslator(QObject* AOwner) : QObject(AOwner) {}

TFormTranslator::~TFormTranslator() = default;

TAppLanguage TFormTranslator::TranslateLang() const {
    return GetTranslateLanguage();
}

int TFormTranslator::IndexOfForm(const QString& Name) const {
    for (size_t i = 0; i < FFormList.size(); ++i)
        if (SameText(FFormList[i].Name, Name))
            return static_cast<int>(i);
    return -1;
}

// Returns the level of the form's file, or -1 while translation is inactive. A numeric suffix is
// stripped from the name so numbered copies of a form share one file; e.g. 'CustomerForm_2' uses
// Forms/CustomerForm.xml under the language folder.
int TFormTranslator::AddForm(QObject* Form, const QString& FormName) {
    (void)Form; // the levels all belong to the owner
    if (!TranslationActive())
        return -1;
    const QString name = RemoveNumericSuffix(FormName);
    int level = IndexOfForm(name);
    if (level < 0) {
        const QString fileName = GetTrxRepositoryPath() + AppLanguageCode(TranslateLang()) +
                                 QStringLiteral("/Forms/") + name + QStringLiteral(".xml");
        TCDSTranslator* translator = CreateTranslator(fileName, TranslateLang());
        // Parented to this object, which frees it; FFormList keeps only the pointer.
        translator->setParent(this);
        // Levels follow call order, so a base form must be added before the forms that inherit
        // from it.
        FFormList.push_back({name, translator});
        level = static_cast<int>(FFormList.size()) - 1;
    }
    // Update mode refreshes this level's file and the files of the levels added after it.
    if (GetUpdateMode())
        UpdateFiles(level);
    return level;
}

void TFormTranslator::PrepareLevels(int Level) {
    // Chains each level to the one before it (level 0 to none) and opens any file not yet open.
    for (int i = 0; i <= Level; ++i) {
        TCDSTranslator* translator = FFormList[static_cast<size_t>(i)].Translator;
        translator->FInheritedTranslator =
            i > 0 ? FFormList[static_cast<size_t>(i - 1)].Translator : nullptr;
        if (!translator->Active())
            translator->OpenCDS(); // a missing file gives an empty translator
    }
}

std::vector<TFormTranslator::TEntry> TFormTranslator::PropertyEntries() const {
    std::vector<TEntry> entries;
    TCDSTrxPropList* list = GetPropertyList();
    if (!list || !list->Active())
        return entries;
    // Read once per walk, in the list's key order (class name, then property name).
    for (list->First(); !list->Eof(); list->Next()) {
        const QMetaObject* trxClass = FindTrxClass(list, list->FieldClassName()->AsString());
        if (trxClass) // a class known nowhere matches nothing
            entries.push_back(
                {list->FieldPropName()->AsString(), list->FieldTrxKind()->AsInteger(), trxClass});
    }
    return entries;
}

// Lists the owner as 'Self', then its named descendants depth first in child order; unnamed
// objects are not listed, but their children are. The children of an object that owns its own form
// translator are not visited and are left to that translator.
std::vector<std::pair<QObject*, QString>> TFormTranslator::Components() const {
    std::vector<std::pair<QObject*, QString>> components;
    QObject* owner = parent();
    if (!owner)
        return components;
    components.emplace_back(owner, QStringLiteral("Self"));
    const auto ownsTranslator = [](const QObject* object) {
        return object->findChild<TFormTranslator*>(QString(), Qt::FindDirectChildrenOnly) !=
               nullptr;
    };
    std::vector<QObject*> pending;
    const auto pushChildren = [&pending](const QObject* object) {
        const QObjectList& children = object->children();
        // Pushed in reverse so the stack pops them in child order.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.push_back(*it);
    };
    pushChildren(owner);
    while (!pending.empty()) {
        QObject* object = pending.back();
        pending.pop_back();
        if (qobject_cast<TFormTranslator*>(object))
            continue; // the translators and their files
        if (!object->objectName().isEmpty())
            components.emplace_back(object, object->objectName());
        if (!ownsTranslator(object))
            pushChildren(object);
    }
    return components;
}

// Tries each component against each property entry; an entry is skipped when the class does not
// match, the property cannot be read or its current value is empty.
void TFormTranslator::Walk(TCDSTranslator* Translator, bool Update) {
    const std::vector<TEntry> entries = PropertyEntries();
    if (entries.empty())
        return;
    for (const auto& [component, name] : Components()) {
        const QMetaObject* metaObject = component->metaObject();
        for (const TEntry& entry : entries) {
            if (!InheritsTrxClass(metaObject, entry.Class))
                continue;
            QString value;
            if (!Translator->ReadComponentProperty(component, entry.PropertyName, entry.Kind,
                                                   value) ||
                value.isEmpty())
                continue;
            if (Update)
                UpdateProperty(Translator, component, name, entry, value);
            else
                TranslateProperty(Translator, component, name, entry);
        }
    }
}

// Searches from the given level down through the levels it inherits from, and writes through the
// given level.
void TFormTranslator::TranslateProperty(TCDSTranslator* Translator, QObject* Component,
                                        const QString& ComponentName, const TEntry& Entry) {
    for (TCDSTranslator* level = Translator; level; level = level->FInheritedTranslator) {
        if (!level->FindEntry(ComponentName, Entry.PropertyName))
            continue;
        // The nearest level with an entry decides: an empty translation keeps
        // the built-in text rather than taking the base level's.
        const QString translation = TrimRight(level->TrxField()->AsString());
        if (!translation.isEmpty())
            Translator->WriteComponentProperty(Component, Entry.PropertyName, Entry.Kind,
                                               translation);
        return;
    }
}

namespace {

// Posts only when a change is pending, so an untouched entry is not written.
void PostIfEditing(TCDSTranslator* translator) {
    if (translator->State() == dsEdit || translator->State() == dsInsert)
        translator->Post();
}

// Enters edit state only for a real change.
void SetIfDifferent(TCDSTranslator* translator, TField* field, const QString& value) {
    if (field->AsString() == value)
        return;
    if (translator->State() != dsEdit)
        translator->Edit();
    field->SetAsStringValue(value);
}

} // namespace

// Finds the nearest level holding the component's property entry. When that entry's original
// equals the current value, the level is kept. When it differs on the given level, the original is
// rewritten and marked '?'. When it differs on a base level, a new entry is appended to the given
// level.
void TFormTranslator::UpdateProperty(TCDSTranslator* Translator, QObject* Component,
                                     const QString& ComponentName, const TEntry& Entry,
                                     const QString& Value) {
    const QString className = DesignName(Component->metaObject());
    TCDSTranslator* found = nullptr;
    for (TCDSTranslator* level = Translator; level; level = level->FInheritedTranslator) {
        if (!level->FindEntry(ComponentName, Entry.PropertyName))
            continue;
        if (level->OrigValueField()->AsString() == Value) {
            found = level;
        } else if (level == Translator) {
            // The design text changed: the translation is to be checked.
            Translator->Edit();
            Translator->OrigValueField()->SetAsStringValue(Value);
            Translator->StatusField()->SetAsStringValue(QStringLiteral("?"));
            Translator->Post();
            found = Translator;
        }
        // A level above with another original does not count: this level needs its own entry.
        break;
    }

    if (found) {
        // An entry that repeats the nearest level above stays marked and leaves the file.
        for (TCDSTranslator* above = found->FInheritedTranslator; above;
             above = above->FInheritedTranslator) {
            if (!above->FindEntry(ComponentName, Entry.PropertyName))
                continue;
            if (above->OrigValueField()->AsString() == Value)
                return;
            break;
        }
        // Clears the mark UpdateFiles set, so the entry survives the save, and records the
        // component's current class.
        if (found->DeletedField()->AsBoolean()) {
            found->Edit();
            found->DeletedField()->SetAsBooleanValue(false);
        }
        SetIfDifferent(found, found->ClassNameField(), className);
        PostIfEditing(found);
        return;
    }

    if (ComponentName.isEmpty())
        return;
    // A new entry has type 'F', status '!' and an empty translation, and keeps the first 250
    // characters of the original in a short copy.
    Translator->Append();
    Translator->TypeField()->SetAsStringValue(QStringLiteral("F"));
    Translator->CompNameField()->SetAsStringValue(ComponentName);
    Translator->PropNameField()->SetAsStringValue(Entry.PropertyName);
    Translator->OrigValueField()->SetAsStringValue(Value);
    Translator->TrxField()->SetAsStringValue(QString());
    Translator->StatusField()->SetAsStringValue(QStringLiteral("!"));
    Translator->DeletedField()->SetAsBooleanValue(false);
    Translator->ClassNameField()->SetAsStringValue(className);
    Translator->OrigStrField()->SetAsStringValue(Value.left(250));
    Translator->TrxStrField()->SetAsStringValue(QString());
    Translator->Post();
}

// Translates the owner's components with the last added level, which chains to every level below
// it.
void TFormTranslator::DoFormTranslation() {
    if (!TranslationActive() || FFormList.empty())
        return;
    const int last = static_cast<int>(FFormList.size()) - 1;
    PrepareLevels(last);
    TCDSTranslator* translator = FFormList.back().Translator;

    // The file is saved when it holds changes, also when the walk raised; a
    // failing save then does not hide the walk's error.
    struct TSaveAtEnd {
        TCDSTranslator* Translator;
        // Counts the exceptions in flight at construction, so the destructor can tell a normal
        // exit from unwinding.
        int Exceptions = std::uncaught_exceptions();
        ~TSaveAtEnd() noexcept(false) {
            // Normal exit: a failing save raises to the caller.
            if (std::uncaught_exceptions() == Exceptions) {
                Translator->SaveReformatXMLUTF8(false);
                return;
            }
            // During unwinding a second exception would end the program, so a save error is
            // dropped.
            try {
                Translator->SaveReformatXMLUTF8(false);
            } catch (const Exception&) {
            }
        }
    } save{translator};
    Walk(translator, false);
}

// Rebuilds the files of InheritedLevel and every later level, each walked with only the levels up
// to it chained, so a level never sees the entries of forms added after it.
void TFormTranslator::UpdateFiles(int InheritedLevel) {
    if (InheritedLevel < 0)
        return;
    for (int level = InheritedLevel; level < static_cast<int>(FFormList.size()); ++level) {
        PrepareLevels(level);
        TCDSTranslator* translator = FFormList[static_cast<size_t>(level)].Translator;
        // Everything the walk does not find again leaves the file at the save.
        for (translator->First(); !translator->Eof(); translator->Next()) {
            // Already marked entries are skipped to avoid needless edits.
            if (translator->DeletedField()->AsBoolean())
                continue;
            translator->Edit();
            translator->DeletedField()->SetAsBooleanValue(true);
            translator->Post();
        }
        // A walk that fails leaves the file as it was: saving then would drop
        // every entry not yet seen.
        Walk(translator, true);
        translator->SaveReformatXMLUTF8(false);
    }
}

// Searches for the component from the last level down, opening closed files, and leaves the
// matching translator positioned on its entry; the owner is searched for as 'Self'.
bool TFormTranslator::GotoComponent(QObject* ActiveComponent, int& FormIndex) {
    if (!ActiveComponent)
        return false;
    const QString name =
        ActiveComponent == parent() ? QStringLiteral("Self") : ActiveComponent->objectName();
    for (int i = static_cast<int>(FFormList.size()) - 1; i >= 0; --i) {
        TCDSTranslator* translator = FFormList[static_cast<size_t>(i)].Translator;
        if (!translator->Active())
            translator->OpenCDS();
        if (translator->Locate(QStringLiteral("ComponentName"), Variant(name), 0)) {
            FormIndex = i;
            return true;
        }
    }
    return false;
}
