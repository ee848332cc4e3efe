#include "foundation/QVMultiLanguage.h"

#include "foundation/QVTrxClientDataSet.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

const std::array<const char*, AppLanguageCount> LanguageCodes = {"ITA", "ENG", "DEU",
                                                                 "ESP", "FRA", "PTG"};

// The engine's state: one per process, set up before first use and torn down
// at the end of the program.
struct TMultiLanguageState {
    TAppLanguage OriginalLanguage = mlEnglish;
    TAppLanguage TranslateLanguage = mlItalian;
    TAppLanguage DataLanguage = mlEnglish;
    QString DataLanguageList;
    QString RepositoryPath;
    bool UpdateMode = false;
    std::unique_ptr<TCDSTrxPropList> PropertyList;
    std::unique_ptr<TMessageTranslator> MessageTranslator;
    std::unique_ptr<TCDSTrxRepository> RepositoryCache[ReposTypeCount][AppLanguageCount];

    TMultiLanguageState() {
        MessageTranslator = std::make_unique<TMessageTranslator>();
        TranslateLanguage = mlEnglish;
        DataLanguage = OriginalLanguage;
    }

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

TMultiLanguageState& State() {
    static TMultiLanguageState state;
    return state;
}

} // namespace

QString AppLanguageCode(TAppLanguage language) {
    return QString::fromLatin1(LanguageCodes.at(static_cast<size_t>(language)));
}

// ---------------------------------------------------------------------------
// TMessageTranslator

TMessageTranslator::TMessageTranslator(QObject* AOwner) : QObject(AOwner) {}

TMessageTranslator::~TMessageTranslator() {
    EmptyCache();
}

QString TMessageTranslator::GetRepositoryPath() const {
    const QString& path = State().RepositoryPath;
    if (path.isEmpty())
        throw EMultiLanguageException(QStringLiteral("Translation Error! RepositoryPath not set!"));
    return path;
}

QString TMessageTranslator::GetPathOfCurrentLanguage() const {
    return GetRepositoryPath() + AppLanguageCode(CurrentLanguage());
}

QString TMessageTranslator::GetFullFileName(const QString& IDFile) const {
    return GetPathOfCurrentLanguage() + QStringLiteral("/Units/") + IDFile + QStringLiteral(".xml");
}

TAppLanguage TMessageTranslator::CurrentLanguage() const {
    return State().TranslateLanguage;
}

QStringList TMessageTranslator::CacheList() const {
    QStringList names;
    for (const auto& entry : FCacheList)
        names.append(entry.first);
    return names;
}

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

void TMessageTranslator::EmptyCache() {
    while (!FCacheList.empty()) {
        std::unique_ptr<TCDSTranslator> translator = std::move(FCacheList.back().second);
        FCacheList.pop_back();
        translator->Close();
    }
}

void TMessageTranslator::TranslateMessage(const QString& IDFile, const QString& IDMessage,
                                          const QString& OriginalMessage,
                                          const QString& DefaultTranslation, QString& Result) {
    if (!TranslationActive())
        return;

    const bool updateMode = State().UpdateMode;
    TCDSTranslator* translator = CachedTranslator(IDFile);
    if (!translator) {
        const QString fileName = GetFullFileName(IDFile);
        std::unique_ptr<TCDSTranslator> opened;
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
            const int index = IndexOfCache(IDFile);
            if (index >= 0)
                FCacheList.erase(FCacheList.begin() + index);
            translator = opened.get();
            FCacheList.emplace_back(IDFile, std::move(opened));
        }
    }

    if (!translator || OriginalMessage.isEmpty()) {
        Result.clear();
        return;
    }

    if (!translator->FindEntry(QStringLiteral("Message"), IDMessage)) {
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
        Result.clear();
        return;
    }

    QString candidate = TrimRight(translator->TrxField()->AsString());
    if (updateMode) {
        const auto edit = [translator] {
            if (translator->State() != dsEdit)
                translator->Edit();
        };
        if (translator->DeletedField()->AsBoolean()) {
            edit();
            translator->DeletedField()->SetAsBooleanValue(false);
        }
        if (!DefaultTranslation.isEmpty() &&
            (translator->TrxField()->AsString().isEmpty() ||
             translator->StatusField()->AsString() == QStringLiteral("@"))) {
            edit();
            translator->TrxField()->SetAsStringValue(DefaultTranslation);
            translator->StatusField()->SetAsStringValue(QStringLiteral("@"));
            candidate = DefaultTranslation;
        }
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
    TMultiLanguageState& state = State();
    state.OriginalLanguage = OriginalLanguage;
    SetTranslateLanguage(TranslateLanguage);
    SetRepositoryPath(RepositoryPath);
    state.UpdateMode = UpdateMode;

    state.PropertyList.reset();
    auto list = std::make_unique<TCDSTrxPropList>(nullptr);
    list->SetFileName(state.RepositoryPath + QStringLiteral("TrxDefine.xml"));
    list->OpenCDS();
    state.PropertyList = std::move(list);
}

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
    if (state.TranslateLanguage == mlItalian) {
        result = Text1;
        if ((result.isEmpty() || state.UpdateMode) && hasRepository) {
            LookUp(IDFile, IDMessage, Text2, Text1, result);
            if (result.isEmpty())
                result = Text2;
        }
    } else if (state.TranslateLanguage == Lang2) {
        result = Text2;
        if ((result.isEmpty() || state.UpdateMode) && hasRepository) {
            LookUp(IDFile, IDMessage, Text1, Text2, result);
            if (result.isEmpty())
                result = Text1;
        }
    } else if (state.OriginalLanguage == Lang2) {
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

QString GetTranslatedMessage(const QString& IDFile, const QString& IDMessage,
                             const QString& ItalianText, const QString& EnglishText) {
    return GetTranslatedMessage2(IDFile, IDMessage, ItalianText, EnglishText, mlEnglish);
}

bool HasSeveralDataLanguages() {
    return State().DataLanguageList.contains(QLatin1Char(';'));
}

bool IsActiveDataLanguageCode(const QString& Code) {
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
