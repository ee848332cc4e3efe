/*
 * Keeps translation tables in client data sets that are saved as XML files. A base class adds a
 * lock file per data file, a statistics comment at the head of the file, and a save that reformats
 * the XML. Three subclasses define the fields of a translation list, a repository that maps
 * original strings to translations, and a property list. Editing, inserting or deleting takes the
 * lock; saving, cancelling updates or closing releases it. Translator records exchange
 * translations with a repository through LoadStringsFromRepository and SaveStringsIntoRepository,
 * matched line by line on the original text.
 */
#include "foundation/QVTrxClientDataSet.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Line break written into saved files, stat comments and joined multi-line translations, whatever
// breaks the input used.
const QString LineBreak = QStringLiteral("\r\n");

// Indexed by the TAppTrxStatus value, so the order of the characters must follow the enum; a text
// with no match converts to AppTrxStatusCount.
const char TrxStatusChars[AppTrxStatusCount] = {'!', '?', '*', '@', '0'};
// Same scheme for TReposTrxStatus; an unknown text converts to ReposTrxStatusCount.
const char ReposStatusChars[ReposTrxStatusCount] = {'!', '?', '*', '@'};

// Creates the parent folder of a file, intermediate folders included, and throws if the folder
// cannot be made.
void ForceFolder(const QString& fileName) {
    const QString folder = QFileInfo(fileName).path();
    if (!QDir().mkpath(folder))
        throw EMultiLanguageException(
            Format(QStringLiteral("Translation Error! Cannot create directory %s"), {folder}));
}

// Lines of a text split at CR LF, LF or CR, as a string list reads them.
QStringList SplitLines(const QString& text) {
    // Built once; "\r\n" is tried first so that a CR LF pair counts as one break and does not
    // leave an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Example: "a\r\nb\r\n" splits into "a", "b", "" and keeps two lines; an empty text gives an
    // empty list, not one empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line
    return lines;
}

// True for any LF or CR, so a text with a single trailing break counts as multi-line.
bool IsMultiLine(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A memo shown in one line: every line break as " | ", cut after 250 characters.
QString MemoDisplayText(const QString& value) {
    QString text = value;
    // CR LF is replaced before the lone characters, so "a\r\nb" becomes "a | b" and not "a |  |
    // b".
    text.replace(LineBreak, QStringLiteral(" | "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    text.replace(QLatin1Char('\r'), QStringLiteral(" | "));
    // Example: a 300-character text becomes its first 250 characters plus "...", 253 in all.
    if (text.size() > 250)
        text = text.left(250) + QStringLiteral("...");
    return text;
}

// Cuts first and trims after, so the result is at most 250 characters and may be shorter.
QString ShortText(const QString& value) {
    return Trim(value.left(250));
}

// Reads "key=value" lines; an empty value counts 0, a wrong one raises EConvertError.
int StatValue(const TStringList& lines, const QString& key) {
    const QString value = lines.Values(key);
    return value.isEmpty() ? 0 : StrToInt(value);
}

void SetText(TField* field, const QString& value) {
    field->SetAsStringValue(value);
}

// Runs a pass over a data set with its change log off, restoring it afterwards.
class TLogChangesOff {
public:
    // Remembers the state found rather than assuming it was on, so a nested guard or a data set
    // that never logged gets back exactly what it had.
    explicit TLogChangesOff(TClientDataSet* dataSet)
        : FDataSet(dataSet), FWasOn(dataSet->LogChanges()) {
        FDataSet->SetLogChanges(false);
    }
    ~TLogChangesOff() { FDataSet->SetLogChanges(FWasOn); }
    TLogChangesOff(const TLogChangesOff&) = delete;
    TLogChangesOff& operator=(const TLogChangesOff&) = delete;

private:
    TClientDataSet* FDataSet;
    bool FWasOn;
};

} // namespace

// ---------------------------------------------------------------------------

ETranslatorLockException::ETranslatorLockException(const QString& LockFileName,
                                                   const QString& Message)
    : EMultiLanguageException(Message), FLockFileName(LockFileName) {}

ETranslatorLockException
ETranslatorLockException::CreateLckFmt(const QString& LockFileName, const QString& Msg,
                                       std::initializer_list<TVarRec> Args) {
    // The message is formatted before construction; the exception is returned by value for the
    // caller to throw.
    return ETranslatorLockException(LockFileName, Format(Msg, Args));
}

QChar AppTrxStatusChar(TAppTrxStatus Status) {
    // Status must be a valid enum value; it is used directly as an index into the table.
    return QLatin1Char(TrxStatusChars[static_cast<int>(Status)]);
}

TAppTrxStatus CharToAppTrxStatus(const QString& Text) {
    // Only an exact one-character match counts: "", "!!" or a lower-case variant fall through to
    // the sentinel.
    for (int i = 0; i < AppTrxStatusCount; ++i)
        if (Text == QLatin1Char(TrxStatusChars[i]))
            return static_cast<TAppTrxStatus>(i);
    return static_cast<TAppTrxStatus>(AppTrxStatusCount);
}

QChar ReposTrxStatusChar(TReposTrxStatus Status) {
    return QLatin1Char(ReposStatusChars[static_cast<int>(Status)]);
}

// Same lookup as CharToAppTrxStatus, over the repository table.
TReposTrxStatus CharToReposTrxStatus(const QString& Text) {
    for (int i = 0; i < ReposTrxStatusCount; ++i)
        if (Text == QLatin1Char(ReposStatusChars[i]))
            return static_cast<TReposTrxStatus>(i);
    return static_cast<TReposTrxStatus>(ReposTrxStatusCount);
}

// ---------------------------------------------------------------------------
// TTrxClientDataSet

TTrxClientDataSet::TTrxClientDataSet(QObject* AOwner) : TClientDataSet(AOwner) {}

// Close runs first so that the close hooks (file name reattach, lock release) run; an exception
// from it is swallowed here.
TTrxClientDataSet::~TTrxClientDataSet() {
    try {
        Close();
    } catch (const Exception&) {
        // A destructor reports nothing; the lock goes below in any case.
    }
    // Runs after the catch, so the lock file is removed even when Close threw.
    ReleaseLock();
}

// Example: "C:/x/Trx.xml" gives "C:/x/Trx.lck", and "README" gives "README.lck"; a name made only
// of a dot and a suffix, such as ".xml", is kept whole and gets ".lck" appended.
QString TTrxClientDataSet::LockFileName() const {
    const QFileInfo info(FileName());
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return FileName() + QStringLiteral(".lck");
    // Keeps the final dot and swaps only the suffix text after it.
    return FileName().left(FileName().size() - suffix.size()) + QStringLiteral("lck");
}

// The base class keeps no statistics; it reads nothing.
void TTrxClientDataSet::ReadStatFromText(const QString& Text) {
    (void)Text;
}

// The base class writes no statistics, so the saved text is left as it is.
void TTrxClientDataSet::WriteStatIntoText(QString& Text) {
    (void)Text;
}

// Closes first so that a reopen always reloads from disk; a missing file gives an empty data set
// whose fields come from DefineFields.
void TTrxClientDataSet::OpenCDS() {
    if (FileName().isEmpty())
        throw EMultiLanguageException(
            QStringLiteral("Translator Error! FileName property not assigned."));
    Close();
    if (QFileInfo::exists(FileName())) {
        LoadFromFile(FileName());
    } else {
        FieldDefs().Clear();
        DefineFields();
        CreateDataSet();
    }
    // Only a maintenance session may turn a read into a change.
    if (!GetUpdateMode())
        SetLogChanges(false);
}

void TTrxClientDataSet::SaveReformatXMLUTF8(bool Force) {
    // The lock is released on every way out: the early return, a thrown error, or a finished save.
    const TScopeExit release([this] { ReleaseLock(); });

    // Saves only a named, open data set that has logged changes, unless Force is set.
    if (FileName().isEmpty() || !Active() || !(Force || ChangeCount() > 0))
        return;
    // Posts a pending edit, so the record being edited is included in what is saved.
    CheckBrowseMode();
    PrepareSave();
    // Folds the log into the data, so the file holds plain records and a reload starts with
    // ChangeCount 0.
    MergeChangeLog();
    ForceFolder(FileName());
    SaveToFile(FileName());

    QFile file(FileName());
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Cannot open file \"%s\". %s"),
                                 {FileName(), file.errorString()}));
    // Rereads what SaveToFile wrote so that the line breaks can be normalised to CR LF before
    // further changes.
    const QStringList lines = SplitLines(QString::fromUtf8(file.readAll()));
    file.close();
    QString text;
    for (const QString& line : lines)
        text += line + LineBreak;
    // Puts each tag on its own line: "<a><b>" becomes "<a>\r\n<b>".
    text.replace(QStringLiteral("><"), QStringLiteral(">\r\n<"));
    // Stats are inserted after the reformat, so the "><" split never touches the stat comment.
    WriteStatIntoText(text);
    // The reformatted text replaces the file written by SaveToFile above.
    WriteFileAtomic(FileName(), text.toUtf8());
}

// Statistics are read from the file head before the data is loaded again.
void TTrxClientDataSet::ReloadData() {
    Close();
    ReadStatFromText(ReadStatText());
    OpenCDS();
}

void TTrxClientDataSet::CancelUpdates() {
    TClientDataSet::CancelUpdates();
    // Discarding the changes also gives up the right to edit the file.
    ReleaseLock();
}

// Returns the text between "<!--stat:" and ":stat-->", or an empty string when the file cannot be
// read or either marker is missing.
QString TTrxClientDataSet::ReadStatText() const {
    QFile file(FileName());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString head;
    // Only the first 21 lines are searched; that covers the XML declaration and the stat comment
    // InsertStatLines puts right after it.
    for (int i = 0; i < 21 && !file.atEnd(); ++i)
        head += QString::fromUtf8(file.readLine());
    const qsizetype start = head.indexOf(QStringLiteral("<!--stat:"));
    if (start < 0)
        return QString();
    // Skips the 9 characters of "<!--stat:", so the result starts with the first stat line, e.g.
    // "#=10\r\n*=4\r\n".
    const qsizetype from = start + 9;
    const qsizetype end = head.indexOf(QStringLiteral(":stat-->"), from);
    if (end < 0)
        return QString();
    return head.mid(from, end - from);
}

// Puts the stats right after the first "?>". A text with no XML declaration gets no stats.
void TTrxClientDataSet::InsertStatLines(QString& Text, const QStringList& Lines) {
    const qsizetype declarationEnd = Text.indexOf(QStringLiteral("?>"));
    if (declarationEnd < 0)
        return;
    QString comment = LineBreak + QStringLiteral("<!--stat:");
    for (const QString& line : Lines)
        comment += line + LineBreak;
    comment += QStringLiteral(":stat-->");
    // Example: "<?xml …?>\r\n<DATAPACKET" becomes "<?xml
    // …?>\r\n<!--stat:#=3\r\n…\r\n:stat-->\r\n<DATAPACKET".
    Text.insert(declarationEnd + 2, comment);
}

void TTrxClientDataSet::DoBeforeEdit() {
    // The lock comes before the base hook; a failed lock throws and stops the edit before the
    // record changes.
    TakeLock();
    TClientDataSet::DoBeforeEdit();
}

void TTrxClientDataSet::DoBeforeInsert() {
    // As for editing: no insert starts without the lock.
    TakeLock();
    TClientDataSet::DoBeforeInsert();
}

void TTrxClientDataSet::DoBeforeDelete() {
    // As for editing: no delete starts without the lock.
    TakeLock();
    TClientDataSet::DoBeforeDelete();
}

void TTrxClientDataSet::DoAfterClose() {
    // The name is restored first so that LockFileName, used by ReleaseLock, sees the real file
    // name.
    AttachFileName();
    TClientDataSet::DoAfterClose();
    ReleaseLock();
}

// Closing never writes the file: the name is detached while the data set closes.
void TTrxClientDataSet::DetachFileName() {
    // Both DoBeforeClose and InternalClose call this. The flag makes the second call a no-op, so
    // the saved name is not overwritten with the empty one.
    if (FClosing)
        return;
    FClosing = true;
    FClosingFileName = FileName();
    SetFileName(QString());
}

void TTrxClientDataSet::AttachFileName() {
    // Does nothing unless a detach is pending, so the several attach calls along a close restore
    // the name only once.
    if (!FClosing)
        return;
    FClosing = false;
    SetFileName(FClosingFileName);
}

void TTrxClientDataSet::DoBeforeClose() {
    DetachFileName();
    // A close that is refused keeps the file name.
    TScopeExit attach([this] { AttachFileName(); });
    TClientDataSet::DoBeforeClose();
    // On success the name stays detached into InternalClose, whose own guard attaches it when the
    // base close returns.
    attach.Dismiss();
}

void TTrxClientDataSet::InternalClose() {
    DetachFileName();
    const TScopeExit attach([this] { AttachFileName(); });
    TClientDataSet::InternalClose();
}

void TTrxClientDataSet::TakeLock() {
    // No user name means locking is off. A lock already held is not taken again, and an unnamed
    // data set has no file to protect.
    if (FSessionUserName.isEmpty() || FLockedFile || FileName().isEmpty())
        return;
    const QString lockFile = LockFileName();
    ForceFolder(lockFile);
    QFile file(lockFile);
    // Created exclusively: of two sessions racing for the file only one succeeds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // When creation fails, an existing readable lock file is read to tell the user who holds
        // it; otherwise the failure is reported as a create error.
        QFile existing(lockFile);
        if (existing.open(QIODevice::ReadOnly)) {
            QString holder = QString::fromUtf8(existing.readLine());
            // Strips the line end, so the message ends with the holder's line alone, e.g. "User:
            // name; Date: 01/02/2024 10:00:00".
            while (holder.endsWith(QLatin1Char('\n')) || holder.endsWith(QLatin1Char('\r')))
                holder.chop(1);
            // The holder's line is appended as it stands: it is data, not a format.
            throw ETranslatorLockException(
                lockFile,
                Format(QStringLiteral("Lock error: file \"%s\" already in use by another session!"),
                       {FileName()}) +
                    LineBreak + holder);
        }
        throw EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"),
                                   {lockFile, file.errorString()}));
    }
    // Set before the content is written: the file now exists and belongs to this session, so
    // ReleaseLock must remove it.
    FLockedFile = true;
    // The date pattern uses "nn" for minutes, as FormatDateTime expects.
    const QString line =
        Format(QStringLiteral("User: %s; Date: %s"),
               {FSessionUserName, FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), Now())}) +
        LineBreak;
    file.write(line.toUtf8());
    file.close();
}

void TTrxClientDataSet::ReleaseLock() {
    // Only a lock this object created is removed; a lock held by another session is never deleted
    // here.
    if (!FLockedFile)
        return;
    const QString lockFile = LockFileName();
    if (QFile::exists(lockFile))
        QFile::remove(lockFile);
    FLockedFile = false;
}

// ---------------------------------------------------------------------------
// TCDSTranslator

TCDSTranslator::TCDSTranslator(QObject* AOwner) : TTrxClientDataSet(AOwner) {}

TCDSTranslator::TCDSTranslator(QObject* AOwner, TAppLanguage Language, const QString& FileName)
    : TTrxClientDataSet(AOwner), FLanguage(Language) {
    // The name is set on the inherited data set; nothing is opened until OpenCDS.
    SetFileName(FileName);
}

TCDSTranslator* TCDSTranslator::CreateCDSTranslator(QObject* AOwner, TAppLanguage Language,
                                                    const QString& FileName) {
    // Returns a new translator for the language and file; it is not opened.
    return new TCDSTranslator(AOwner, Language, FileName);
}

// OriginalStr and TranslationStr hold copies of the two memos cut to 250 characters. OnChange and
// PrepareSave keep them in step.
void TCDSTranslator::DefineFields() {
    TFieldDefs& defs = FieldDefs();
    defs.Add(QStringLiteral("Type"), ftWideString, 2, true);
    defs.Add(QStringLiteral("ComponentName"), ftWideString, 100, true);
    defs.Add(QStringLiteral("PropertyName"), ftWideString, 100, true);
    defs.Add(QStringLiteral("OriginalValue"), ftWideMemo, 0, true);
    defs.Add(QStringLiteral("Translation"), ftWideMemo, 0, false);
    defs.Add(QStringLiteral("Status"), ftWideString, 1, true);
    defs.Add(QStringLiteral("Deleted"), ftBoolean, 0, true);
    defs.Add(QStringLiteral("ClassName"), ftWideString, 50, false);
    defs.Add(QStringLiteral("OriginalStr"), ftWideString, 250, false);
    defs.Add(QStringLiteral("TranslationStr"), ftWideString, 250, false);
}

void TCDSTranslator::OpenCDS() {
    // The index is added after each open, because a new empty data set or a loaded file may lack
    // it.
    TTrxClientDataSet::OpenCDS();
    HookFields();
    // ComponentName and PropertyName together are unique, the same pair FindEntry locates.
    AddIndex(QStringLiteral("PK"), QStringLiteral("ComponentName;PropertyName"),
             ixPrimary | ixUnique);
    SetIndexName(QStringLiteral("PK"));
    First();
}

// Hides the helper fields, shows memos on one line, and keeps the short copies and the status in
// step with edits.
void TCDSTranslator::HookFields() {
    TypeField()->SetVisible(false);
    StatusField()->SetVisible(false);
    OrigStrField()->SetVisible(false);
    TrxStrField()->SetVisible(false);
    const auto memoText = [](TField* sender, QString& text, bool) {
        text = MemoDisplayText(sender->AsString());
    };
    OrigValueField()->OnGetText = memoText;
    TrxField()->OnGetText = memoText;
    OrigValueField()->OnChange = [this](TField* sender) {
        SetText(OrigStrField(), ShortText(sender->AsString()));
    };
    // Outside a suspension, editing a translation sets the status to "!" when it is empty and "*"
    // otherwise.
    TrxField()->OnChange = [this](TField* sender) {
        const QString translation = sender->AsString();
        SetText(TrxStrField(), ShortText(translation));
        // Suspended while LoadStringsFromRepository runs, so its automatic status is not replaced
        // by the edit rule.
        if (!FStatusRuleSuspended)
            SetText(StatusField(),
                    translation.isEmpty() ? QStringLiteral("!") : QStringLiteral("*"));
    };
}

// Walks every record with the filter lifted, drops those flagged Deleted in update mode, and
// refreshes stale short copies.
void TCDSTranslator::PrepareSave() {
    const TDisableControlsGuard controls(*this);
    const TBookmark position = GetBookmark();
    const bool wasFiltered = Filtered();
    SetFiltered(false);
    const bool updateMode = GetUpdateMode();
    First();
    while (!Eof()) {
        if (updateMode && DeletedField()->AsBoolean()) {
            // Delete moves to the following record, so Next is skipped to avoid jumping over one.
            Delete();
            continue;
        }
        const QString origStr = ShortText(OrigValueField()->AsString());
        const QString trxStr = ShortText(TrxField()->AsString());
        // Only records whose copies differ are edited, so an unchanged record adds no change-log
        // entry.
        if (OrigStrField()->AsString() != origStr || TrxStrField()->AsString() != trxStr) {
            Edit();
            SetText(OrigStrField(), origStr);
            SetText(TrxStrField(), trxStr);
            Post();
        }
        Next();
    }
    SetFiltered(wasFiltered);
    // The remembered record may have been deleted above; the bookmark is then skipped.
    if (BookmarkValid(position))
        GotoBookmark(position);
}

// Keys match the lines WriteStatIntoText writes; a missing key reads 0.
void TCDSTranslator::ReadStatFromText(const QString& Text) {
    TStringList lines;
    lines.SetText(Text);
    FStatEntries = StatValue(lines, QStringLiteral("#"));
    FStatTranslated = StatValue(lines, QStringLiteral("*"));
    FStatAutoTranslated = StatValue(lines, QStringLiteral("@"));
    FStatToVerify = StatValue(lines, QStringLiteral("?"));
    FStatToIgnore = StatValue(lines, QStringLiteral("0"));
}

void TCDSTranslator::WriteStatIntoText(QString& Text) {
    // One extra slot, so a record whose status text is unknown counts at the sentinel index
    // without going out of range.
    int counts[AppTrxStatusCount + 1] = {};
    int entries = 0;
    {
        const TDisableControlsGuard controls(*this);
        const TBookmark position = GetBookmark();
        const bool wasFiltered = Filtered();
        // Counts cover all records, not just the filtered view, then the filter and position are
        // restored.
        SetFiltered(false);
        First();
        while (!Eof()) {
            ++entries;
            ++counts[RecordStatus()];
            Next();
        }
        SetFiltered(wasFiltered);
        if (BookmarkValid(position))
            GotoBookmark(position);
    }

    FStatEntries = entries;
    FStatTranslated = counts[tsTradotto];
    FStatAutoTranslated = counts[tsAutoTradotto];
    FStatToVerify = counts[tsDaVerificare];
    FStatToIgnore = counts[tsDaIgnorare];
    // Written in the key=value form ReadStatFromText reads back with TStringList::Values.
    InsertStatLines(Text, {QStringLiteral("#=%1").arg(FStatEntries),
                           QStringLiteral("*=%1").arg(FStatTranslated),
                           QStringLiteral("@=%1").arg(FStatAutoTranslated),
                           QStringLiteral("?=%1").arg(FStatToVerify),
                           QStringLiteral("0=%1").arg(FStatToIgnore)});
}

void TCDSTranslator::ReadStatistics() {
    // Reads the counters from the file head without loading data; an open data set keeps the ones
    // from its last load or save.
    if (!Active())
        ReadStatFromText(ReadStatText());
}

int TCDSTranslator::TotMsgTranslated() const {
    // Ignored entries count as done, alongside manual and automatic translations.
    return FStatTranslated + FStatAutoTranslated + FStatToIgnore;
}

int TCDSTranslator::TotMsgUntranslated() const {
    // Example: 100 entries with 40 + 10 + 5 done and 15 to verify gives 100 - 55 - 15 = 30.
    return FStatEntries - TotMsgTranslated() - FStatToVerify;
}

int TCDSTranslator::PercTranslated() const {
    const int translated = TotMsgTranslated();
    // The counters come from the file's statistics lines, which a hand edit
    // can leave without entries.
    if (translated == 0 || FStatEntries <= 0)
        return 0;
    // Integer division rounds down: 2 of 3 entries gives 66.
    return translated * 100 / FStatEntries;
}

bool TCDSTranslator::ReadComponentProperty(QObject* Component, const QString& PropertyName,
                                           int Kind, QString& Value) {
    (void)Component;
    (void)PropertyName;
    (void)Kind;
    (void)Value;
    // The base version reads nothing and reports false.
    return false;
}

void TCDSTranslator::WriteComponentProperty(QObject* Component, const QString& PropertyName,
                                            int Kind, const QString& Value) {
    (void)Component;
    (void)PropertyName;
    (void)Kind;
    (void)Value;
}

bool TCDSTranslator::FindEntry(const QString& ComponentName, const QString& PropertyName) {
    // Option 0 means exact, case-sensitive matching; on a hit the cursor moves to the entry.
    return Locate(QStringLiteral("ComponentName;PropertyName"),
                  std::vector<Variant>{Variant(ComponentName), Variant(PropertyName)}, 0);
}

TAppTrxStatus TCDSTranslator::RecordStatus() const {
    // A status text outside the table gives AppTrxStatusCount.
    return CharToAppTrxStatus(StatusField()->AsString());
}

void TCDSTranslator::SetRecordStatus(TAppTrxStatus Value) {
    SetStatusValues(Value, std::nullopt, std::nullopt);
}

// Edits and posts the current record unless the caller has an edit open; then the values are only
// set and the caller posts.
void TCDSTranslator::SetStatusValues(TAppTrxStatus Status,
                                     const std::optional<QString>& OriginalValue,
                                     const std::optional<QString>& Translation) {
    const bool editing = State() == dsEdit || State() == dsInsert;
    if (!editing)
        Edit();
    // An edit begun here is undone when it fails; the caller's own edit is the caller's.
    TScopeExit cancel([this, editing] {
        if (!editing)
            Cancel();
    });
    if (OriginalValue)
        SetText(OrigValueField(), *OriginalValue);
    // An explicit translation wins. Without one, tsTradotto fills an empty translation with the
    // original, tsDaTradurre clears it, and any other status keeps it.
    if (Translation) {
        SetText(TrxField(), *Translation);
    } else if (Status == tsTradotto) {
        if (TrxField()->AsString().isEmpty())
            SetText(TrxField(), OrigValueField()->AsString());
    } else if (Status == tsDaTradurre) {
        SetText(TrxField(), QString());
    }
    // Written last, so it overrides the status the translation's OnChange set a moment before.
    SetText(StatusField(), QString(AppTrxStatusChar(Status)));
    if (!editing)
        Post();
    cancel.Dismiss();
}

// Example: a set of two statuses gives the filter "Status='x' or Status='y'"; an empty set turns
// filtering off.
void TCDSTranslator::SetActiveFilter(const TTrxStatusSet& Value) {
    FActiveFilter = Value;
    QStringList parts;
    for (TAppTrxStatus status : Value)
        parts.append(QStringLiteral("Status='") + AppTrxStatusChar(status) + QLatin1Char('\''));
    if (parts.isEmpty()) {
        SetFiltered(false);
        SetFilter(QString());
    } else {
        SetFilter(parts.join(QStringLiteral(" or ")));
        SetFiltered(true);
    }
}

void TCDSTranslator::IgnoreAllUntranslated(bool SaveData) {
    ChangeAllStatus(tsDaTradurre, tsDaIgnorare, SaveData);
}

void TCDSTranslator::UntranslateAllIgnored(bool SaveData) {
    ChangeAllStatus(tsDaIgnorare, tsDaTradurre, SaveData);
}

// The status change is not logged, so a later unforced save sees no change; pass SaveData to write
// it.
void TCDSTranslator::ChangeAllStatus(TAppTrxStatus from, TAppTrxStatus to, bool SaveData) {
    {
        TLogChangesOff logOff(this);
        const TDisableControlsGuard controls(*this);
        // Bookmarks first: changing the status may move a record out of a filter.
        std::vector<TBookmark> marks;
        // The walk covers only the records the current filter shows.
        for (First(); !Eof(); Next())
            if (RecordStatus() == from)
                marks.push_back(GetBookmark());
        for (const TBookmark& mark : marks) {
            GotoBookmark(mark);
            SetRecordStatus(to);
        }
    }
    if (SaveData)
        SaveReformatXMLUTF8(true);
}

void TCDSTranslator::GetStringsFromRepository(TReposType ReposType) {
    // The repository is chosen by type and by this translator's language.
    LoadStringsFromRepository(GetTrxRepository(ReposType, FLanguage));
}

// Fills untranslated, to-verify and automatically translated records from the repository and marks
// each one it changes tsAutoTradotto.
void TCDSTranslator::LoadStringsFromRepository(TCDSTrxRepository* TrxRepository) {
    const TBookmark position = GetBookmark();
    const TDisableControlsGuard controls(*this);
    {
        // Restored on leaving the block, even when an exception is thrown.
        const TValueRestorer suspended(FStatusRuleSuspended, true);
        for (First(); !Eof(); Next()) {
            const TAppTrxStatus status = RecordStatus();
            if (status != tsDaTradurre && status != tsDaVerificare && status != tsAutoTradotto)
                continue;
            const QString original = OrigValueField()->AsString();
            QString translated;
            TReposTrxStatus reposStatus = rsDaTradurre;
            if (!IsMultiLine(original)) {
                // GetTranslatedValue moves the repository's cursor, not this data set's.
                if (!TrxRepository->GetTranslatedValue(original, translated, reposStatus))
                    continue;
                // An automatic translation that is already current is left alone, so no edit is
                // made for it.
                if (TrxField()->AsString() == translated && status == tsAutoTradotto)
                    continue;
                SetStatusValues(tsAutoTradotto, std::nullopt, translated);
                continue;
            }
            // Each line is looked up on its own; a line the repository does not know keeps its
            // original text.
            QStringList lines = SplitLines(original);
            for (QString& line : lines)
                if (TrxRepository->GetTranslatedValue(line, translated, reposStatus))
                    line = translated;
            // Lines are rejoined with CR LF, so "a\nb" becomes "A\r\nB". A trailing break in the
            // original is kept as one CR LF.
            QString joined = lines.join(LineBreak);
            if (original.endsWith(QLatin1Char('\n')) || original.endsWith(QLatin1Char('\r')))
                joined += LineBreak;
            SetStatusValues(tsAutoTradotto, std::nullopt, joined);
        }
    }
    if (BookmarkValid(position))
        GotoBookmark(position);
}

void TCDSTranslator::PutStringsIntoRepository(TReposType ReposType, bool All, bool SaveData,
                                              bool NoCapitalsNames) {
    SaveStringsIntoRepository(GetTrxRepository(ReposType, FLanguage), All, SaveData,
                              NoCapitalsNames);
}

// Each non-blank line of a chosen record's original goes into the repository. Count grows by one
// per occurrence, and a line is paired with the translation line at the same index.
void TCDSTranslator::SaveStringsIntoRepository(TCDSTrxRepository* TrxRepository, bool All,
                                               bool SaveData, bool NoCapitalsNames) {
    {
        TLogChangesOff logOff(TrxRepository);
        const TBookmark position = GetBookmark();
        const TDisableControlsGuard controls(*this);
        // An entry of the repository left half-written by an error is dropped.
        TScopeExit cancelEntry([TrxRepository] {
            if (TrxRepository->State() == dsEdit || TrxRepository->State() == dsInsert)
                TrxRepository->Cancel();
        });
        for (First(); !Eof(); Next()) {
            const TAppTrxStatus status = RecordStatus();
            const QString translation = TrxField()->AsString();
            // With All, every record except tsDaIgnorare is taken; without it, only tsTradotto
            // records that have a translation.
            const bool take =
                All ? status != tsDaIgnorare : (!translation.isEmpty() && status == tsTradotto);
            if (!take)
                continue;
            const QStringList originals = SplitLines(OrigValueField()->AsString());
            const QStringList translations = SplitLines(translation);
            // Example: a two-line original with a one-line translation is skipped; with an empty
            // translation each original line still goes in, without translation.
            if (!originals.isEmpty() && !translations.isEmpty() &&
                originals.size() != translations.size())
                continue;
            for (qsizetype i = 0; i < originals.size(); ++i) {
                const QString& line = originals[i];
                // A blank line is skipped, but the index still advances, so it stays paired with
                // the translation line at the same position.
                if (Trim(line).isEmpty())
                    continue;
                // Identifiers (all capitals, no blank) are not texts to translate.
                if (NoCapitalsNames && line == AnsiUpperCase(line) &&
                    !line.contains(QLatin1Char(' ')))
                    continue;
                if (TrxRepository->FindOriginal(line)) {
                    TrxRepository->Edit();
                } else {
                    // A new original counts as translated automatically until a
                    // translation line settles it below.
                    TrxRepository->Append();
                    SetText(TrxRepository->StatusField(),
                            QString(ReposTrxStatusChar(rsAutoTradotto)));
                    TrxRepository->CountField()->SetAsIntegerValue(0);
                }
                SetText(TrxRepository->OrigValueField(), line);
                // Only new or automatically translated entries take the translation. An existing
                // rsTradotto entry keeps its own, and only its Count grows.
                if (TrxRepository->RecordStatus() == rsAutoTradotto) {
                    if (i < translations.size()) {
                        // An empty translation line is set as given, and the status rule at Post
                        // then turns the entry into rsDaTradurre.
                        TrxRepository->SetStatusValues(rsTradotto, std::nullopt, translations[i]);
                    } else {
                        SetText(TrxRepository->StatusField(),
                                QString(ReposTrxStatusChar(rsDaTradurre)));
                    }
                }
                TrxRepository->CountField()->SetAsIntegerValue(
                    TrxRepository->CountField()->AsInteger() + 1);
                TrxRepository->Post();
            }
        }
        // Reached only when every entry was posted, so nothing is left to cancel.
        cancelEntry.Dismiss();
        if (BookmarkValid(position))
            GotoBookmark(position);
    }
    if (SaveData)
        TrxRepository->SaveReformatXMLUTF8(true);
}

// ---------------------------------------------------------------------------
// TCDSTrxRepository

TCDSTrxRepository::TCDSTrxRepository(QObject* AOwner) : TTrxClientDataSet(AOwner) {}

// OriginalValue is limited to 250 characters, the length ShortText cuts to.
void TCDSTrxRepository::DefineFields() {
    TFieldDefs& defs = FieldDefs();
    defs.Add(QStringLiteral("OriginalValue"), ftWideString, 250, true);
    defs.Add(QStringLiteral("Translation"), ftWideString, 250, false);
    defs.Add(QStringLiteral("Count"), ftInteger, 0, false);
    defs.Add(QStringLiteral("Status"), ftWideString, 1, true);
}

// Path is joined as given, so it must end with a separator: Path + code +
// "/Repository/FormsTrxRepository.xml".
void TCDSTrxRepository::SetFileName(TReposType ReposType, TAppLanguage Language,
                                    const QString& Path) {
    static const char* const kinds[ReposTypeCount] = {"Forms", "Units", "General"};
    FLanguage = Language;
    FRepositoryPath = Path;
    SetFileName(Path + AppLanguageCode(Language) + QStringLiteral("/Repository/") +
                QLatin1String(kinds[ReposType]) + QStringLiteral("TrxRepository.xml"));
}

void TCDSTrxRepository::OpenCDS() {
    TTrxClientDataSet::OpenCDS();
    // The repository always logs changes, even outside update mode, so an unforced save writes
    // what it received.
    SetLogChanges(true);
    HookFields();
    // Case-insensitive like FindOriginal, so "Open" and "OPEN" cannot be two entries.
    AddIndex(QStringLiteral("PK"), QStringLiteral("OriginalValue"),
             ixPrimary | ixUnique | ixCaseInsensitive);
    SetIndexName(QStringLiteral("PK"));
    First();
}

void TCDSTrxRepository::HookFields() {
    StatusField()->SetVisible(false);
    TrxField()->OnChange = [this](TField*) { ApplyStatusRule(); };
}

void TCDSTrxRepository::DoBeforePost() {
    // The rule runs on every post, including posts that SetStatusValues makes with the rule
    // suspended during its edits.
    ApplyStatusRule();
    TTrxClientDataSet::DoBeforePost();
}

// An entry to translate that has a translation is translated; one without
// translation is to translate.
void TCDSTrxRepository::ApplyStatusRule() {
    // Suspended while SetStatusValues writes status and translation together.
    if (FStatusRuleSuspended)
        return;
    const bool translated = !TrxField()->AsString().isEmpty();
    // An empty translation always forces rsDaTradurre. A filled one promotes rsDaTradurre to
    // rsTradotto and leaves other statuses, such as rsAutoTradotto, as they are.
    if (!translated)
        SetText(StatusField(), QString(ReposTrxStatusChar(rsDaTradurre)));
    else if (RecordStatus() == rsDaTradurre)
        SetText(StatusField(), QString(ReposTrxStatusChar(rsTradotto)));
}

void TCDSTrxRepository::ReadStatFromText(const QString& Text) {
    TStringList lines;
    lines.SetText(Text);
    FStatEntries = StatValue(lines, QStringLiteral("#"));
    FStatTranslated = StatValue(lines, QStringLiteral("*"));
    FStatAutoTranslated = StatValue(lines, QStringLiteral("@"));
    // The line "Lang:=code" splits at "=", so its name is "Lang:".
    FLanguage = CodeToAppLanguage(lines.Values(QStringLiteral("Lang:")));
}

void TCDSTrxRepository::WriteStatIntoText(QString& Text) {
    // One extra slot for records whose status text is unknown, as in the translator.
    int counts[ReposTrxStatusCount + 1] = {};
    int entries = 0;
    {
        const TDisableControlsGuard controls(*this);
        const TBookmark position = GetBookmark();
        const bool wasFiltered = Filtered();
        SetFiltered(false);
        // Counts all records with the filter lifted, then restores the filter and the position.
        for (First(); !Eof(); Next()) {
            ++entries;
            ++counts[RecordStatus()];
        }
        SetFiltered(wasFiltered);
        if (BookmarkValid(position))
            GotoBookmark(position);
    }

    FStatEntries = entries;
    FStatTranslated = counts[rsTradotto];
    FStatAutoTranslated = counts[rsAutoTradotto];
    InsertStatLines(Text, {QStringLiteral("#=%1").arg(FStatEntries),
                           QStringLiteral("*=%1").arg(FStatTranslated),
                           QStringLiteral("@=%1").arg(FStatAutoTranslated),
                           QStringLiteral("Lang:=") + AppLanguageCode(FLanguage)});
}

void TCDSTrxRepository::ReadStatistics() {
    // Only a closed repository reads from disk; an open one keeps its counters.
    if (!Active())
        ReadStatFromText(ReadStatText());
}

int TCDSTrxRepository::PercTranslated() const {
    // As read from the file's statistics lines, which may say no entries.
    if (FStatTranslated == 0 || FStatEntries <= 0)
        return 0;
    // Example: 30 translated of 120 entries gives 25; automatic translations do not count here.
    return FStatTranslated * 100 / FStatEntries;
}

int TCDSTrxRepository::MsgUntranslated() const {
    // Counts everything not rsTradotto, automatic translations included.
    return FStatEntries - FStatTranslated;
}

bool TCDSTrxRepository::FindOriginal(const QString& Value) {
    // On a hit the cursor stays on the entry found, which callers then edit or read.
    return Locate(QStringLiteral("OriginalValue"), Variant(Value), loCaseInsensitive);
}

bool TCDSTrxRepository::GetTranslatedValue(const QString& Value, QString& TranslatedValue,
                                           TReposTrxStatus& TranslatedStatus) {
    // Only a non-empty translation with status rsTradotto or rsAutoTradotto counts; any other case
    // clears both outputs and returns false.
    if (FindOriginal(Value)) {
        const QString translation = TrxField()->AsString();
        const TReposTrxStatus status = RecordStatus();
        if (!translation.isEmpty() && (status == rsTradotto || status == rsAutoTradotto)) {
            TranslatedValue = translation;
            TranslatedStatus = status;
            return true;
        }
    }
    TranslatedValue.clear();
    TranslatedStatus = rsDaTradurre;
    return false;
}

void TCDSTrxRepository::SetTranslatedValue(const QString& Value, TReposTrxStatus Status) {
    // Sets the translation on the current record; the original is left as it is.
    SetStatusValues(Status, std::nullopt, Value);
}

TReposTrxStatus TCDSTrxRepository::RecordStatus() const {
    return CharToReposTrxStatus(StatusField()->AsString());
}

void TCDSTrxRepository::SetRecordStatus(TReposTrxStatus Value) {
    SetStatusValues(Value, std::nullopt, std::nullopt);
}

// Same scheme as the translator's SetStatusValues, but here the status rule is held off while the
// values are written.
void TCDSTrxRepository::SetStatusValues(TReposTrxStatus Status,
                                        const std::optional<QString>& OriginalValue,
                                        const std::optional<QString>& Translation) {
    const bool editing = State() == dsEdit || State() == dsInsert;
    if (!editing)
        Edit();
    // An edit begun here is undone when it fails; the caller's own edit is the caller's.
    TScopeExit cancel([this, editing] {
        if (!editing)
            Cancel();
    });
    {
        // The values are set as given; the status rule applies again when posting.
        const TValueRestorer suspended(FStatusRuleSuspended, true);
        if (OriginalValue)
            SetText(OrigValueField(), *OriginalValue);
        if (Translation) {
            SetText(TrxField(), *Translation);
        } else if (Status == rsTradotto) {
            if (TrxField()->AsString().isEmpty())
                SetText(TrxField(), OrigValueField()->AsString());
        } else if (Status == rsDaTradurre) {
            SetText(TrxField(), QString());
        }
        SetText(StatusField(), QString(ReposTrxStatusChar(Status)));
    }
    if (!editing)
        Post();
    cancel.Dismiss();
}

// The text built here only detects whether the spec changed; records are chosen by AcceptRecord.
void TCDSTrxRepository::SetFilterSpec(const TDictFilterSpec& Value) {
    QStringList parts;
    if (Value.ShowUntranslated)
        parts.append(Format(QStringLiteral("Status = '%s'"), {QStringLiteral("!")}));
    if (Value.ShowAutoTranslated)
        parts.append(Format(QStringLiteral("Status = '%s'"), {QStringLiteral("@")}));
    if (!Value.FromValue.isEmpty())
        parts.append(QStringLiteral("OriginalValue >= '") + Value.FromValue + QLatin1Char('\''));
    // Padding the upper bound with 'z' admits values that begin with ToValue: ToValue "Ca" still
    // passes "Cancel".
    if (!Value.ToValue.isEmpty())
        parts.append(QStringLiteral("OriginalValue <= '") + Value.ToValue +
                     QString(79, QLatin1Char('z')) + QLatin1Char('\''));
    for (QString& part : parts)
        part = QLatin1Char('(') + part + QLatin1Char(')');
    const QString text = parts.join(QStringLiteral(" and "));
    // Stored before the comparison, so AcceptRecord sees the new bounds even when the filter text
    // is unchanged.
    FFilterSpec = Value;
    if (text == FFilterSpecText)
        return;
    FFilterSpecText = text;
    // Filtering is switched off first, so the handler change is followed by a fresh filter pass.
    SetFiltered(false);
    if (text.isEmpty()) {
        OnFilterRecord = nullptr;
        return;
    }
    // The user's bounds are compared as values: no quote in them can change the filter.
    OnFilterRecord = [this](TDataSet*, bool& Accept) { Accept = AcceptRecord(); };
    SetFiltered(true);
}

bool TCDSTrxRepository::AcceptRecord() {
    // Each checked condition must hold; an unset part of the spec places no condition.
    const QString status = StatusField()->AsString();
    if (FFilterSpec.ShowUntranslated && status != QStringLiteral("!"))
        return false;
    if (FFilterSpec.ShowAutoTranslated && status != QStringLiteral("@"))
        return false;
    const QVariant original(OrigValueField()->AsString());
    // The bounds follow the data set's FilterOptions for case, like a text filter would.
    const bool caseInsensitive = (FilterOptions() & foCaseInsensitive) != 0;
    if (!FFilterSpec.FromValue.isEmpty() &&
        CompareValues(original, QVariant(FFilterSpec.FromValue), caseInsensitive) < 0)
        return false;
    if (!FFilterSpec.ToValue.isEmpty() &&
        CompareValues(original, QVariant(FFilterSpec.ToValue + QString(79, QLatin1Char('z'))),
                      caseInsensitive) > 0)
        return false;
    return true;
}

void TCDSTrxRepository::ResetFilterSpec() {
    // A default spec yields an empty text, which turns filtering off.
    SetFilterSpec(TDictFilterSpec());
}

// ---------------------------------------------------------------------------
// TCDSTrxPropList

TCDSTrxPropList::TCDSTrxPropList(QObject* AOwner) : TTrxClientDataSet(AOwner) {}

// ComponentClassName and PropertyName form the unique key set in OpenCDS.
void TCDSTrxPropList::DefineFields() {
    TFieldDefs& defs = FieldDefs();
    defs.Add(QStringLiteral("ComponentClassName"), ftWideString, 50, true);
    defs.Add(QStringLiteral("PropertyName"), ftWideString, 50, true);
    defs.Add(QStringLiteral("PropertyTrxKind"), ftInteger, 0, true);
}

void TCDSTrxPropList::OpenCDS() {
    // The key index is added after each open, as in the other subclasses.
    TTrxClientDataSet::OpenCDS();
    AddIndex(QStringLiteral("PK"), QStringLiteral("ComponentClassName;PropertyName"),
             ixPrimary | ixUnique);
    SetIndexName(QStringLiteral("PK"));
    First();
}
