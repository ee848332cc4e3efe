/*
 * Maps message-dialog buttons to modal results and escape results, keeps the process-wide dialog
 * service, built-in service and beep handler, and converts file filters, print job names and
 * default extensions. Each global lives in a function-local static reached through an accessor, so
 * it exists on first use whatever order the program's statics start in. Dialogs() prefers the
 * installed service, then the built-in one, and throws when neither is set. Both setters hand back
 * the previous owner, so a caller can put it back later.
 */
#include "platform/gui/Dialogs.h"

#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

// ---------------------------------------------------------------------------
// Message dialog types

TModalResult ModalResultOf(TMsgDlgBtn button) {
    // Indexed by the enum's value, so the order here must follow TMsgDlgBtn: mbHelp, the eleventh
    // member, maps to mrNone and mbClose to mrClose.
    static constexpr TModalResult results[MsgDlgBtnCount] = {
        mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
        mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose,
    };
    const int i = static_cast<int>(button);
    // A value outside the enum, such as a cast from a stored number, gives mrNone instead of
    // reading past the table.
    return i >= 0 && i < MsgDlgBtnCount ? results[i] : mrNone;
}

std::optional<TModalResult> MsgDlgEscapeResult(TMsgDlgButtons buttons) {
    // The preference order is fixed by this list: a set holding both Cancel and OK closes with
    // mrCancel.
    for (TMsgDlgBtn b : {mbCancel, mbClose, mbOK})
        if (buttons.Contains(b))
            return ModalResultOf(b);
    // Reached only when none of the three is present; with {mbYes} alone this returns mrYes, while
    // {mbYes, mbNo} falls through to no result.
    if (buttons.Count() == 1)
        for (int i = 0; i < MsgDlgBtnCount; ++i)
            if (buttons.Contains(static_cast<TMsgDlgBtn>(i)))
                return ModalResultOf(static_cast<TMsgDlgBtn>(i));
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The installed service

TDialogService::~TDialogService() = default;

namespace {

// The installed service owns its object; a null pointer here means the built-in one applies.
std::unique_ptr<TDialogService>& InstalledService() {
    static std::unique_ptr<TDialogService> service;
    return service;
}

std::unique_ptr<TDialogService>& BuiltInService() {
    static std::unique_ptr<TDialogService> service;
    return service;
}

// An empty std::function means Beep does nothing.
std::function<void()>& BeepHandler() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

// Looked up on every call, so a service installed or removed later takes effect on the next
// question.
TDialogService& Dialogs() {
    if (auto& installed = InstalledService())
        return *installed;
    if (auto& builtIn = BuiltInService())
        return *builtIn;
    // A program without windows (a converter, a test of the model) has no one
    // to ask: a question reaching this point is a programming error.
    throw Exception(QStringLiteral("Internal error: no dialog service installed."));
}

// Swaps ownership without touching the installed service; passing null removes the built-in one
// and Dialogs() then throws unless a service is installed.
std::unique_ptr<TDialogService> SetBuiltInDialogService(std::unique_ptr<TDialogService> service) {
    std::unique_ptr<TDialogService> previous = std::move(BuiltInService());
    BuiltInService() = std::move(service);
    return previous;
}

void Beep() {
    if (BeepHandler())
        BeepHandler()();
}

void SetBeepHandler(std::function<void()> handler) {
    BeepHandler() = std::move(handler);
}

// Passing null empties the slot, so Dialogs() falls back to the built-in service.
std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service) {
    std::unique_ptr<TDialogService> previous = std::move(InstalledService());
    InstalledService() = std::move(service);
    return previous;
}

// ---------------------------------------------------------------------------
// File dialogs

QStringList QtNameFilters(const QString& filter) {
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The parts are read as description and pattern pairs; a trailing description with no pattern
    // part is skipped by the loop bound.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Empty pieces between semicolons, as in "*.a;;*.b", are dropped before trimming.
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            // "*.*" means every file; for Qt it would mean names with a dot only.
            patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // A pair whose pattern part is blank would show no files, so no filter is made for it.
        if (patterns.isEmpty())
            continue;
        // A description that shows its patterns already ("Games (*.cngame)")
        // gets them once, in Qt's form.
        QString description = parts[i].trimmed();
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            // The '*' must come after the last '(' for the parenthesis to count as a pattern list:
            // "Games (*.cngame)" loses it, "Notes (old)" keeps it.
            if (open >= 0 && description.indexOf(QLatin1Char('*'), open) > open)
                description = description.left(open).trimmed();
        }
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

QString PrintJobName(const QString& documentTitle) {
    QString name;
    name.reserve(documentTitle.size());
    // Control characters and both slashes become '-', so "a/b" gives "a-b".
    for (const QChar c : documentTitle)
        name += c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? QChar(u'-') : c;
    // NAME_MAX of Linux file systems, less ".pdf".
    name = CutToUtf8Bytes(name, 255 - 4).trimmed();
    // These two names would refer to folders, so the dialog is left to propose its own.
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

QString AddDefaultExt(const QString& fileName, const QString& defaultExt) {
    // QFileInfo looks only at the last path element, so "dir.v2/notes" has no suffix and still
    // gets one.
    if (fileName.isEmpty() || defaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    const QString ext = defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt;
    // A name that already ends in a dot gets the extension without a second one: "report." with
    // "txt" gives "report.txt", "notes" with ".txt" gives "notes.txt".
    return fileName.endsWith(QLatin1Char('.')) ? fileName + ext : fileName + QLatin1Char('.') + ext;
}
