/*
 * Wraps an office suite, reached through IOfficeSuite with the UNO one as the default, in Qt
 * components. A shared unit state holds the suite, the busy hook, the separators and the connected
 * flag, and TOOoDocument creates, loads, saves, prints and exports one document at a time through
 * it. The Writer and Calc subclasses fill text tables, user fields, graphics and sheet ranges
 * through handler callbacks. Office calls go through OfficeCall or StoreCall, so suite errors
 * reach callers as EOpenOfficeException. Each call on content first passes Doc(), which refuses
 * when nothing is loaded, and loading or creating connects on demand.
 */
#include "reports/OOoComponents.h"

#include "platform/office/UnoOffice.h"
#include "platform/rtl/Guards.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace {

// A user field's master is named with this prefix, a separator character and the field name; the
// Writer methods below match names against it.
const QString UserFieldMaster = QStringLiteral("com.sun.star.text.FieldMaster.User");
// GetCellByRowCol maps column n to the nth letter: 1 gives "A", 26 "Z", 27 "a" and 52 "z"; past 52
// no cell is named.
const QString ColumnLetters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
const QString CRLF = QStringLiteral("\r\n");

// These tables are read with at() using the enum value as the index, so their order must follow
// the enum's order; an index past the end throws std::out_of_range.
const std::array<const char*, 4> NewDocumentURLs = {
    "private:factory/swriter", "private:factory/scalc", "private:factory/sdraw",
    "private:factory/simpress"};
const std::array<const char*, 4> PDFFilters = {"writer_pdf_Export", "calc_pdf_Export",
                                               "draw_pdf_Export", "impress_pdf_Export"};
const std::array<const char*, 5> TargetFrames = {"_default", "_blank", "_Self", "_Top", "_Parent"};
const std::array<const char*, 9> PaperNames = {"A3",     "A4",    "A5",      "B4",  "B5",
                                               "Letter", "Legal", "Tabloid", "User"};

// The Microsoft Office formats a document type is exported to: the filter
// follows the output's extension, and the first is the type's own.
struct TMSOfficeFormat {
    const char* Extension;
    const char* Filter;
};
// Indexed by document type like the tables above; the third type has a single format, so any
// output name it gets ends in ".wmf".
const std::array<std::vector<TMSOfficeFormat>, 4> MSOfficeFormats = {{
    {{".docx", "MS Word 2007 XML"}, {".doc", "MS Word 97"}},
    {{".xlsx", "Calc MS Excel 2007 XML"}, {".xls", "MS Excel 97"}},
    {{".wmf", "draw_wmf_Export"}},
    {{".pptx", "Impress MS PowerPoint 2007 XML"}, {".ppt", "MS PowerPoint 97"}},
}};

const QString ConnectWarning = QStringLiteral(
    "Warning: problem using LibreOffice:\r\n"
    "If is not present, please install on this machine.\r\n"
    "LibreOffice is freeware! You can download it from\r\n"
    "\"https://www.libreoffice.org\".\r\n"
    "If the problem persist, please try to close and reopen the LibreOffice QuickStarter.\r\n"
    "LibreOffice Errorcode: %s");
// A connection that timed out: the office is there, but slow or hung.
const QString NoAnswerText =
    QStringLiteral("Warning: problem using LibreOffice:\r\n"
                   "LibreOffice did not answer in time (%s).\r\n"
                   "Please try again; if the problem persists, close the other office programs.");
const QString LockedText =
    QStringLiteral("Error during opening or saving of a LibreOffice document!\r\n"
                   "Probably the same document is already opened and locked by another "
                   "application.\r\n"
                   "LibreOffice Errorcode: \"%s\"");
const QString NotFoundText = QStringLiteral("Error: document \"%s\" not found");
const QString NotLoadedText = QStringLiteral("Error: no document was loaded into \"%s\" component");

// The one state of the unit, shared by every component: the suite, the hook called around a
// connect, the separators reset on each connect, and whether a connect succeeded.
struct TUnitState {
    std::unique_ptr<IOfficeSuite> Suite;
    TOOoBusyHook BusyHook;
    QChar DecimalSeparator = ',';
    QChar DateSeparator = '/';
    bool Connected = false;
};

// A function-local static, built on the first call, so the state exists before any component needs
// it.
TUnitState& Unit() {
    static TUnitState state;
    return state;
}

// Errors of the suite reach the program as the unit's exception.
[[noreturn]] void RaiseOfficeError(const EOfficeError& e) {
    throw EOpenOfficeException(e.TypeName() + ": " + e.Message());
}

// Returns whatever the call returns, with suite errors turned into EOpenOfficeException; since
// RaiseOfficeError never returns, no path falls off the end, and other exceptions pass through
// untouched.
template <typename F> auto OfficeCall(F&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const EOfficeError& e) {
        RaiseOfficeError(e);
    }
}

// A store refused: the lock text for an I/O error, else the suite's own.
template <typename F> void StoreCall(F&& call) {
    try {
        call();
    } catch (const EOfficeError& e) {
        // Type names are compared ignoring case; the lock text then shows the type name in the
        // place of the error code.
        if (SameText(e.TypeName(), "com.sun.star.io.IOException"))
            throw EOpenOfficeException(Format(LockedText, {e.TypeName()}));
        RaiseOfficeError(e);
    }
}

// Whether a handler changed a value: another type, or another value.
bool SameVariant(const Variant& a, const Variant& b) {
    // The flags are compared first, so Empty and Null never match each other. Otherwise the type
    // must match as well as the value: Int 1 and Double 1.0 differ, so a handler that only changes
    // a value's type still causes a write.
    if (a.IsEmpty() != b.IsEmpty() || a.IsNull() != b.IsNull() || a.IsDateTime() != b.IsDateTime())
        return false;
    if (a.IsEmptyOrNull())
        return true;
    return a.Value().typeId() == b.Value().typeId() && a.Value() == b.Value();
}

// "report.odt" gives "report.pdf" and "report" gives "report.pdf"; QFileInfo takes the last
// suffix, so "a.tar.gz" gives "a.tar.pdf", and a name that is only a suffix, such as ".profile",
// gets the extension appended.
QString ReplaceExtension(const QString& fileName, const QString& extension) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.fileName() == "." + suffix)
        return fileName + extension;
    return fileName.left(fileName.size() - suffix.size() - 1) + extension;
}

// Text for property dumps: strings and numbers show their value, while dates, booleans, office
// structures and other types show only a kind or type name.
QString ValueText(const Variant& value) {
    if (value.IsEmpty())
        return QStringLiteral("Empty");
    if (value.IsNull())
        return QStringLiteral("Null");
    if (value.IsDateTime())
        return QStringLiteral("Date");
    const QVariant& v = value.Value();
    if (v.canConvert<TOfficeOtherValue>() && v.typeId() == qMetaTypeId<TOfficeOtherValue>())
        return v.value<TOfficeOtherValue>().TypeName;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return IntToStr(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    default:
        return QString::fromLatin1(v.metaType().name());
    }
}

} // namespace

QString OOoNewDocumentURL(TooDocumentType type) {
    return QString::fromLatin1(NewDocumentURLs.at(type));
}

QString OOoPDFFilter(TooDocumentType type) {
    return QString::fromLatin1(PDFFilters.at(type));
}

QString OOoTargetFrameName(TooTargetFrame frame) {
    return QString::fromLatin1(TargetFrames.at(frame));
}

QString OOoPaperName(TooPaperFormat format) {
    return QString::fromLatin1(PaperNames.at(format));
}

const QStringList OOoPathVariables = {"$(home)", "$(inst)", "$(prog)", "$(temp)",   "$(user)",
                                      "$(work)", "$(path)", "$(lang)", "$(langid)", "$(vlang)"};

// ---------------------------------------------------------------------------
// Unit routines

IOfficeSuite& OOoSuite() {
    TUnitState& unit = Unit();
    // The suite is built on first use. The post routine that shuts it down is registered only if
    // an application object exists at that moment; a suite built earlier gets no such routine from
    // here.
    if (!unit.Suite) {
        unit.Suite = std::make_unique<TUnoOfficeSuite>();
        // The office ends with the program, before the runtime is torn down.
        if (QCoreApplication::instance())
            qAddPostRoutine(OOoDisconnect);
    }
    return *unit.Suite;
}

// Returns the previous suite so a caller can put it back; the flag is cleared so OOoIsConnected
// stays false until ConnectOpenOffice runs against the new suite.
std::unique_ptr<IOfficeSuite> SetOOoSuite(std::unique_ptr<IOfficeSuite> suite) {
    Unit().Connected = false;
    return std::exchange(Unit().Suite, std::move(suite));
}

void OOoDisconnect() {
    TUnitState& unit = Unit();
    unit.Connected = false;
    // Only the UNO suite is shut down; any other suite installed through SetOOoSuite just loses
    // the connected flag.
    if (auto* uno = dynamic_cast<TUnoOfficeSuite*>(unit.Suite.get()))
        uno->Shutdown();
}

void SetOOoBusyHook(TOOoBusyHook hook) {
    Unit().BusyHook = std::move(hook);
}

void ConnectOpenOffice() {
    TUnitState& unit = Unit();
    if (unit.BusyHook)
        unit.BusyHook(true);
    // Runs on every exit, a thrown exception included, so a busy state raised above is always
    // lowered again.
    TScopeExit notBusy([&unit] {
        if (unit.BusyHook)
            unit.BusyHook(false);
    });
    // The catch clauses are tried in order and the first that matches takes the error: a stopped
    // office keeps its own message, a timeout gets the no-answer text, and other failures get the
    // general warning.
    try {
        OOoSuite().Connect();
    } catch (const EOfficeStopped& e) {
        throw EOpenOfficeException(e.Message());
    } catch (const EOfficeTimeout& e) {
        throw EOpenOfficeException(Format(NoAnswerText, {e.Message()}));
    } catch (const EOfficeError& e) {
        throw EOpenOfficeException(Format(ConnectWarning, {e.TypeName() + ": " + e.Message()}));
    } catch (const Exception& e) {
        throw EOpenOfficeException(Format(ConnectWarning, {e.Message()}));
    }
    // Reached only when Connect returned; each successful connect sets the separators back to the
    // values this unit formats with.
    unit.DecimalSeparator = ',';
    unit.DateSeparator = '/';
    unit.Connected = true;
}

bool OOoIsConnected() {
    TUnitState& unit = Unit();
    // All three must hold: the flag set by a successful connect, a suite present, and that suite's
    // own report that it is still connected.
    return unit.Connected && unit.Suite && unit.Suite->IsConnected();
}

QChar OOoDecimalSeparator() {
    return Unit().DecimalSeparator;
}

QChar OOoDateSeparator() {
    return Unit().DateSeparator;
}

TOfficeProperty OOoPropertyValue(const QString& name, const Variant& value) {
    return {name, value};
}

void OOoAddProperty(TOfficeProperties& args, const QString& name, const Variant& value) {
    args.push_back(OOoPropertyValue(name, value));
}

QString OOoFileNameToURL(const QString& fileName) {
    static const QRegularExpression windowsName(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QString name = fileName;
    if (windowsName.match(name).hasMatch()) {
        name.replace('\\', '/');
        return QUrl::fromLocalFile("/" + name).toString(QUrl::FullyEncoded);
    }
    return QUrl::fromLocalFile(name).toString(QUrl::FullyEncoded);
}

QString OOoURLToFileName(const QString& url) {
    if (!url.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return {};
    const QString name = QUrl(url).toLocalFile();
    static const QRegularExpression windowsName(QStringLiteral("^/[A-Za-z]:/"));
    return windowsName.match(name).hasMatch() ? name.mid(1) : name;
}

QString OOoVariantToString(const Variant& value) {
    TFormatSettings& fs = FormatSettings();
    TValueRestorer<QChar> decimal(fs.DecimalSeparator, OOoDecimalSeparator());
    TValueRestorer<QChar> date(fs.DateSeparator, OOoDateSeparator());
    if (value.IsEmptyOrNull())
        return {};
    if (value.IsDateTime()) {
        const TDateTime when = value.AsDateTime();
        // A zero date gives empty text. Whole days give the date alone; a value under one day
        // gives the time alone, with ":00" seconds cut, so "14:30:00" becomes "14:30"; anything
        // else gives both.
        if (when == 0)
            return {};
        if (Frac(when) == 0)
            return DateToStr(when);
        if (when < 1) {
            QString time = TimeToStr(when);
            if (time.endsWith(QStringLiteral(":00")))
                time.chop(3);
            return time;
        }
        return DateTimeToStr(when);
    }
    const QVariant& v = value.Value();
    // All integer kinds go through IntToStr, booleans become "Yes" or "No", and any type not
    // listed falls back to the Variant's own AsString.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return IntToStr(v.toLongLong());
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::Float:
    case QMetaType::Double:
        return FloatToStr(v.toDouble());
    default:
        return value.AsString();
    }
}

// Swaps the lowest and the third byte and keeps the other two: 0x00112233 becomes 0x00332211.
// Applying it twice gives back the original.
TColor OOoColorToRGB(TColor color) {
    const quint32 c = quint32(color);
    return TColor((c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF));
}

// One line per property, "prefix: Name = text", appended to the list without clearing it; reading
// the properties goes through OfficeCall.
void OOoDumpProperties(const IOfficeObject& object, const QString& prefix, TStringList& list) {
    const TOfficeProperties properties = OfficeCall([&] { return object.Properties(); });
    for (const TOfficeProperty& p : properties)
        list.Add(prefix + ": " + p.Name + " = " + ValueText(p.Value));
}

// Null and Empty both clear the cell with an empty formula. Floating-point values are written with
// a "." decimal point on a copy of the format settings, so 3.5 goes in as "3.5" whatever the
// locale, and the global settings stay as they are. Everything else is written through AsString.
void OOoWriteCalcValue(IOfficeSheetCell& cell, const Variant& value) {
    if (value.IsNull()) {
        cell.SetFormula(QString());
        return;
    }
    if (value.IsEmpty()) {
        cell.SetFormula(QString());
        return;
    }
    const int type = value.Value().typeId();
    if (!value.IsDateTime() && (type == QMetaType::Double || type == QMetaType::Float)) {
        TFormatSettings fs = FormatSettings();
        fs.DecimalSeparator = '.';
        cell.SetFormula(FloatToStr(value.Value().toDouble(), fs));
        return;
    }
    cell.SetFormula(value.AsString());
}

// ---------------------------------------------------------------------------
// Argument sub-components

TOOoMediaDescriptor::TOOoMediaDescriptor(QObject* owner) : QObject(owner) {
    setObjectName("MediaDescriptor");
}

TOfficeProperties TOOoMediaDescriptor::GetArgs() const {
    TOfficeProperties args;
    const auto addText = [&args](const char* name, const QString& value) {
        if (!value.isEmpty())
            OOoAddProperty(args, name, value);
    };
    // A flag is sent only when it is set, so a false flag leaves the office's default in place
    // rather than sending false; texts likewise go only when non-empty.
    const auto addFlag = [&args](const char* name, bool value) {
        if (value)
            OOoAddProperty(args, name, true);
    };
    if (!FileName.isEmpty())
        OOoAddProperty(args, "URL", OOoFileNameToURL(FileName));
    // Unlike the other entries, this one is always in the arguments.
    OOoAddProperty(args, "AsTemplate", !AsTemplate);
    addText("Author", Author);
    addText("Comment", Comment);
    addText("FilterName", FilterName);
    addText("FilterOptions", FilterOptions);
    addFlag("Hidden", Hidden);
    addText("JumpMark", JumpMark);
    addFlag("OverWrite", OverWrite);
    addText("Password", Password);
    addFlag("Preview", Preview);
    addFlag("ReadOnly", ReadOnly);
    return args;
}

TOOoPrinterDescriptor::TOOoPrinterDescriptor(QObject* owner) : QObject(owner) {
    setObjectName("PrinterDescriptor");
}

// The name goes only when set, so the office keeps its current printer; orientation and paper
// format are always sent, as their enum values.
TOfficeProperties TOOoPrinterDescriptor::GetArgs() const {
    TOfficeProperties args;
    if (!PrinterName.isEmpty())
        OOoAddProperty(args, "Name", PrinterName);
    OOoAddProperty(args, "PaperOrientation", int(PaperOrientation));
    OOoAddProperty(args, "PaperFormat", int(PaperFormat));
    return args;
}

// Matching ignores case, and a name not in PaperNames leaves PaperFormat as it was.
void TOOoPrinterDescriptor::SetPaperFormat(const QString& paperName) {
    for (size_t i = 0; i < PaperNames.size(); ++i)
        if (SameText(paperName, PaperNames[i]))
            PaperFormat = TooPaperFormat(i);
}

TOOoPrintOptions::TOOoPrintOptions(QObject* owner) : QObject(owner) {
    setObjectName("PrintOptions");
}

// A copy count of zero is left out so the office uses its own; a file name goes as a URL, like the
// media descriptor's.
TOfficeProperties TOOoPrintOptions::GetArgs() const {
    TOfficeProperties args;
    if (Copycount != 0)
        OOoAddProperty(args, "CopyCount", int(Copycount));
    if (!FileName.isEmpty())
        OOoAddProperty(args, "FileName", OOoFileNameToURL(FileName));
    if (Collate)
        OOoAddProperty(args, "Collate", true);
    if (Sort)
        OOoAddProperty(args, "Sort", true);
    if (!Pages.isEmpty())
        OOoAddProperty(args, "Pages", Pages);
    return args;
}

// ---------------------------------------------------------------------------
// TOOoDocument

TOOoDocument::TOOoDocument(QObject* owner) : TOOoDocument(owner, dtWriter) {
    // The delegating constructor marks the type fixed; clearing the mark here lets SetDocumentType
    // replace the Writer default.
    FTypeFixed = false;
}

// The three descriptors are QObject children of this component, so they are deleted with it;
// subclasses use this constructor to keep their own type.
TOOoDocument::TOOoDocument(QObject* owner, TooDocumentType fixedType)
    : QObject(owner), FDocumentType(fixedType), FTypeFixed(true),
      FMediaDescriptor(new TOOoMediaDescriptor(this)),
      FPrinterDescriptor(new TOOoPrinterDescriptor(this)),
      FPrintOptions(new TOOoPrintOptions(this)) {}

// CloseDocument catches Exception, so a dispose that fails that way does not escape the
// destructor.
TOOoDocument::~TOOoDocument() {
    // A document left open would stay in the office until it ends.
    CloseDocument();
}

// Ignored on components built with a fixed type, so Writer, Calc, Draw and Impress always keep
// theirs.
void TOOoDocument::SetDocumentType(TooDocumentType type) {
    if (!FTypeFixed)
        FDocumentType = type;
}

QString TOOoDocument::FileName() const {
    return FMediaDescriptor->FileName;
}

// Closing first means the open document never stands under a name that is not its own; the next
// SetActive(true) loads the new file.
void TOOoDocument::SetFileName(const QString& fileName) {
    CloseDocument();
    FMediaDescriptor->FileName = fileName;
}

// The title is always stored, but it only reaches a document that is open; CreateNewDocument
// writes it later, while LoadDocument replaces it with the file's own.
void TOOoDocument::SetTitle(const QString& title) {
    FTitle = title;
    WriteDocumentInfo();
}

void TOOoDocument::SetDescription(const QString& description) {
    FDescription = description;
    WriteDocumentInfo();
}

// Opening with a file name loads that file; without one, a new document of the component's type is
// created.
void TOOoDocument::SetActive(bool active) {
    if (active == Active())
        return;
    if (!active)
        CloseDocument();
    else if (!FileName().isEmpty())
        LoadDocument();
    else
        CreateNewDocument();
}

void TOOoDocument::Connect() {
    if (!OOoIsConnected())
        ConnectOpenOffice();
}

// Every call on the document's content goes through Doc(), which calls this, so without a loaded
// document it fails with the component's object name in the message.
void TOOoDocument::CheckDocumentLoaded() {
    if (!FDocument)
        throw EOpenOfficeException(Format(NotLoadedText, {objectName()}));
}

IOfficeDocument& TOOoDocument::Doc() {
    CheckDocumentLoaded();
    return *FDocument;
}

// AfterOpen runs after each new document is taken, so a subclass can drop state tied to the
// previous one.
void TOOoDocument::KeepDocument(std::unique_ptr<IOfficeDocument> document) {
    FDocument = std::move(document);
    AfterOpen();
}

void TOOoDocument::CreateNewDocument() {
    // One document per component: the one open goes first, or it would stay
    // open, unseen, in the office until the program ends.
    CloseDocument();
    Connect();
    const TOfficeProperties args = FMediaDescriptor->GetArgs();
    std::unique_ptr<IOfficeDocument> document = OfficeCall([&] {
        return OOoSuite().LoadComponentFromURL(OOoNewDocumentURL(FDocumentType),
                                               OOoTargetFrameName(FTargetFrame), 0, args);
    });
    // A null result names the factory URL in the error, since no file is involved.
    if (!document)
        throw EOpenOfficeException(Format(NotFoundText, {OOoNewDocumentURL(FDocumentType)}));
    KeepDocument(std::move(document));
    WriteDocumentInfo();
}

void TOOoDocument::LoadDocument() {
    CloseDocument();
    Connect();
    // The file is checked locally before the office is asked, so a missing file raises EInOutError
    // rather than an office error.
    if (!QFileInfo::exists(FileName()))
        throw EInOutError(Format(NotFoundText, {FileName()}));
    const TOfficeProperties args = FMediaDescriptor->GetArgs();
    std::unique_ptr<IOfficeDocument> document = OfficeCall([&] {
        return OOoSuite().LoadComponentFromURL(OOoFileNameToURL(FileName()),
                                               OOoTargetFrameName(FTargetFrame), 0, args);
    });
    if (!document)
        throw EOpenOfficeException(Format(NotFoundText, {FileName()}));
    KeepDocument(std::move(document));
    // The title and description are read from the loaded file, replacing any set on the component
    // before.
    ReadDocumentInfo();
}

void TOOoDocument::SaveDocument() {
    IOfficeDocument& document = Doc();
    StoreCall([&] { document.Store(); });
}

// The descriptor keeps the new name and flags, so FileName() reports asFileName afterwards, and a
// later load uses them.
void TOOoDocument::SaveAsDocument(const QString& asFileName, bool overWrite, bool asTemplate) {
    IOfficeDocument& document = Doc();
    FMediaDescriptor->FileName = asFileName;
    FMediaDescriptor->OverWrite = overWrite;
    FMediaDescriptor->AsTemplate = asTemplate;
    TOfficeProperties args = FMediaDescriptor->GetArgs();
    // Added after the descriptor's own arguments, so the store carries ReadOnly false even when
    // the descriptor sets ReadOnly.
    OOoAddProperty(args, "ReadOnly", false);
    StoreCall([&] { document.StoreAsURL(OOoFileNameToURL(asFileName), args); });
}

void TOOoDocument::CloseDocument() {
    // Moved out first, so the component holds no document even if Dispose throws, and a second
    // call returns at once.
    std::unique_ptr<IOfficeDocument> document = std::move(FDocument);
    if (!document)
        return;
    try {
        document->Dispose();
    } catch (const Exception&) {
        // A document the office let go of already is closed all the same.
    }
}

// Unlike CloseDocument, office errors here reach the caller as EOpenOfficeException.
void TOOoDocument::DisposeDocument() {
    IOfficeDocument& document = Doc();
    OfficeCall([&] { document.Dispose(); });
}

void TOOoDocument::PrintDocument() {
    IOfficeDocument& document = Doc();
    OfficeCall([&] {
        // The printer is set before printing, so the print uses it.
        document.SetPrinter(FPrinterDescriptor->GetArgs());
        document.Print(FPrintOptions->GetArgs());
    });
}

void TOOoDocument::ExportToPDF(const QString& fileName, TooPDFQuality quality) {
    IOfficeDocument& document = Doc();
    // An empty name falls back to the document's own file, and the extension becomes ".pdf":
    // "C:\r\a.odt" is exported as "C:\r\a.pdf".
    const QString name = ReplaceExtension(fileName.isEmpty() ? FileName() : fileName, ".pdf");
    const QString url = OOoFileNameToURL(name);
    TOfficeProperties args;
    OOoAddProperty(args, "URL", url);
    OOoAddProperty(args, "FilterName", OOoPDFFilter(FDocumentType));
    OOoAddProperty(args, "CompressionMode", int(quality));
    StoreCall([&] { document.StoreToURL(url, args); });
}

// The output extension picks the filter, ignoring case. For a spreadsheet, "out.XLS" keeps its
// name and uses the older filter, while "out.txt" becomes "out.xlsx" with the first, the type's
// own, filter.
void TOOoDocument::ExportToMSOffice(const QString& fileName) {
    IOfficeDocument& document = Doc();
    const std::vector<TMSOfficeFormat>& formats = MSOfficeFormats.at(FDocumentType);
    QString name = fileName.isEmpty() ? FileName() : fileName;
    const TMSOfficeFormat* format = &formats.front();
    const QString suffix = "." + QFileInfo(name).suffix();
    for (const TMSOfficeFormat& f : formats)
        if (SameText(suffix, f.Extension))
            format = &f;
    if (!SameText(suffix, format->Extension))
        name = ReplaceExtension(name, format->Extension);
    const QString url = OOoFileNameToURL(name);
    TOfficeProperties args;
    OOoAddProperty(args, "URL", url);
    OOoAddProperty(args, "FilterName", QString::fromLatin1(format->Filter));
    StoreCall([&] { document.StoreToURL(url, args); });
}

// Connects if needed and returns one CRLF-ended line per variable, such as "Variable=$(home)
// Path=" followed by the office's value.
QString TOOoDocument::QueryPredefinedPaths() {
    Connect();
    QString result;
    for (const QString& variable : OOoPathVariables) {
        const QString value =
            OfficeCall([&] { return OOoSuite().SubstitutePathVariable(variable); });
        result += "Variable=" + variable + " Path=" + value + CRLF;
    }
    return result;
}

// Does nothing without a document, so setters called before opening only store their values.
void TOOoDocument::WriteDocumentInfo() {
    if (FDocument)
        OfficeCall([&] { FDocument->SetTitleAndDescription(FTitle, FDescription); });
}

void TOOoDocument::ReadDocumentInfo() {
    if (!FDocument)
        return;
    OfficeCall([&] {
        FTitle = FDocument->Title();
        FDescription = FDocument->Description();
    });
}

TOOoDraw::TOOoDraw(QObject* owner) : TOOoDocument(owner, dtDraw) {}

// Setting the same name again keeps the open document, where the base method would close it.
void TOOoDraw::SetFileName(const QString& fileName) {
    if (fileName != FileName())
        TOOoDocument::SetFileName(fileName);
}

TOOoImpress::TOOoImpress(QObject* owner) : TOOoDocument(owner, dtImpress) {}

void TOOoImpress::SetFileName(const QString& fileName) {
    if (fileName != FileName())
        TOOoDocument::SetFileName(fileName);
}

// ---------------------------------------------------------------------------
// TOOoWriter

TOOoWriter::TOOoWriter(QObject* owner) : TOOoDocument(owner, dtWriter) {}

void TOOoWriter::SetFileName(const QString& fileName) {
    if (fileName != FileName())
        TOOoDocument::SetFileName(fileName);
}

// A cursor belongs to one document, so a new document gets a new one, created on the next use.
void TOOoWriter::AfterOpen() {
    FCursor.reset();
}

// Created on first use and reused for every insertion, so text, breaks, tables and fields follow
// one another at the same cursor.
IOfficeTextCursor& TOOoWriter::Cursor() {
    IOfficeDocument& document = Doc();
    if (!FCursor)
        FCursor = OfficeCall([&] { return document.CreateTextCursor(); });
    return *FCursor;
}

void TOOoWriter::InsertText(const QString& text) {
    IOfficeTextCursor& cursor = Cursor();
    OfficeCall([&] { cursor.InsertString(text); });
}

// A break follows every line, the last one included.
void TOOoWriter::InsertMultiLineText(const QStringList& lines) {
    for (const QString& line : lines) {
        InsertText(line);
        InsertLineBreak();
    }
}

void TOOoWriter::InsertLineBreak() {
    IOfficeTextCursor& cursor = Cursor();
    OfficeCall([&] { cursor.InsertLineBreak(); });
}

// Rows and columns below 1 are raised to 1, so the smallest table is 1 by 1.
std::unique_ptr<IOfficeTextTable> TOOoWriter::InsertTextTable(const QString& tableName, int rows,
                                                              int columns) {
    IOfficeTextCursor& cursor = Cursor();
    return OfficeCall(
        [&] { return cursor.InsertTextTable(tableName, std::max(rows, 1), std::max(columns, 1)); });
}

void TOOoWriter::InsertField(IOfficeTextField& userField) {
    IOfficeTextCursor& cursor = Cursor();
    OfficeCall([&] { cursor.InsertField(userField); });
}

// If the field's master exists, only its content is set and nullptr is returned, so no new field
// comes back; otherwise a field is created and the document's fields refreshed.
std::unique_ptr<IOfficeTextField> TOOoWriter::InsertUserField(const QString& fieldName,
                                                              const Variant& defaultValue) {
    std::unique_ptr<IOfficeFieldMaster> master;
    const QString content = OOoVariantToString(defaultValue);
    if (FindUserFieldMaster(fieldName, master)) {
        OfficeCall([&] { master->SetProperty("Content", content); });
        return nullptr;
    }
    IOfficeDocument& document = Doc();
    std::unique_ptr<IOfficeTextField> field =
        OfficeCall([&] { return document.CreateUserField(fieldName, content); });
    RefreshTextFields();
    return field;
}

bool TOOoWriter::FindUserFieldMaster(const QString& fieldName,
                                     std::unique_ptr<IOfficeFieldMaster>& fieldMaster) {
    fieldMaster.reset();
    IOfficeDocument& document = Doc();
    const QStringList names = OfficeCall([&] { return document.FieldMasterNames(); });
    for (const QString& name : names) {
        // The prefix and the part after the separator are compared ignoring case:
        // "com.sun.star.text.FieldMaster.User.Total" matches "total". The search ends at the first
        // match, even if fetching that master gives null.
        if (SameText(name.left(UserFieldMaster.size()), UserFieldMaster) &&
            SameText(name.mid(UserFieldMaster.size() + 1), fieldName)) {
            fieldMaster = OfficeCall([&] { return document.FieldMasterByName(name); });
            return fieldMaster != nullptr;
        }
    }
    return false;
}

// The master is looked up by its full name, and office errors are caught here directly, so an
// unknown field gives false instead of an exception.
bool TOOoWriter::GetUserFieldValue(const QString& userFieldName, Variant& userFieldValue) {
    IOfficeDocument& document = Doc();
    try {
        std::unique_ptr<IOfficeFieldMaster> master =
            document.FieldMasterByName(UserFieldMaster + "." + userFieldName);
        if (!master)
            return false;
        userFieldValue = master->GetProperty("Content");
        return true;
    } catch (const EOfficeError&) {
        return false;
    }
}

bool TOOoWriter::SetUserFieldValue(const QString& userFieldName, const Variant& value) {
    IOfficeDocument& document = Doc();
    try {
        std::unique_ptr<IOfficeFieldMaster> master =
            document.FieldMasterByName(UserFieldMaster + "." + userFieldName);
        if (!master)
            return false;
        // The value is stored as text through OOoVariantToString, and the fields are refreshed so
        // the document shows it.
        master->SetProperty("Content", OOoVariantToString(value));
        document.RefreshTextFields();
        return true;
    } catch (const EOfficeError&) {
        return false;
    }
}

void TOOoWriter::ClearUserFields() {
    IOfficeDocument& document = Doc();
    // One pass over the names as they were: a master that outlives its
    // dispose is not asked for again and again.
    const QStringList names = OfficeCall([&] { return document.FieldMasterNames(); });
    bool removed = false;
    for (const QString& name : names) {
        // The case-insensitive prefix test takes every user field master, whatever its field name.
        if (!name.startsWith(UserFieldMaster, Qt::CaseInsensitive))
            continue;
        std::unique_ptr<IOfficeFieldMaster> master =
            OfficeCall([&] { return document.FieldMasterByName(name); });
        if (!master)
            continue;
        OfficeCall([&] { master->Dispose(); });
        removed = true;
    }
    // One refresh at the end, and only if a master was disposed.
    if (removed)
        RefreshTextFields();
}

void TOOoWriter::RefreshTextFields() {
    IOfficeDocument& document = Doc();
    OfficeCall([&] { document.RefreshTextFields(); });
}

// Without a handler this returns before Doc(), so it works even when no document is loaded; the
// wrappers below do the same.
void TOOoWriter::GetUserFieldsValues() {
    if (OnGetUserFields)
        PerformTextFieldsAction(OnGetUserFields, UserFieldMaster);
}

void TOOoWriter::SetUserFieldsValues() {
    if (OnSetUserFields)
        PerformTextFieldsAction(OnSetUserFields, UserFieldMaster);
}

void TOOoWriter::GetGraphicObjectsValues() {
    if (OnGetGraphicObjects)
        PerformGraphicObjectsAction(OnGetGraphicObjects);
}

void TOOoWriter::SetGraphicObjectsValues() {
    if (OnSetGraphicObjects)
        PerformGraphicObjectsAction(OnSetGraphicObjects);
}

void TOOoWriter::GetTableContent(const QString& tableName, int startingRow, int rowCount) {
    if (OnGetCellText)
        PerformTableCellAction(OnGetCellText, tableName, startingRow, rowCount);
}

void TOOoWriter::SetTableContent(const QString& tableName, int startingRow, int rowCount) {
    if (OnSetCellText)
        PerformTableCellAction(OnSetCellText, tableName, startingRow, rowCount);
}

// Names are appended, and the list is not cleared first.
void TOOoWriter::GetTextTables(TStringList& list) {
    IOfficeDocument& document = Doc();
    const QStringList names = OfficeCall([&] { return document.TextTableNames(); });
    for (const QString& name : names)
        list.Add(name);
}

int TOOoWriter::GetTableCount() {
    IOfficeDocument& document = Doc();
    return int(OfficeCall([&] { return document.TextTableNames(); }).size());
}

// An index out of range raises an error worded like the office's own IndexOutOfBoundsException.
QString TOOoWriter::GetTableNameByIndex(int index) {
    IOfficeDocument& document = Doc();
    const QStringList names = OfficeCall([&] { return document.TextTableNames(); });
    if (index < 0 || index >= names.size())
        throw EOpenOfficeException(
            Format("com.sun.star.lang.IndexOutOfBoundsException: %d", {index}));
    return names.at(index);
}

// A rowCount of zero disposes the whole table. Otherwise rows are added only when too few follow
// startingRow: with 3 rows, startingRow 2 and rowCount 5, n is 2, so 3 rows are inserted and rows
// 2 to 6 hold the 5.
void TOOoWriter::SetTableRows(const QString& tableName, int startingRow, int rowCount) {
    IOfficeDocument& document = Doc();
    std::unique_ptr<IOfficeTextTable> table =
        OfficeCall([&] { return document.TextTableByName(tableName); });
    if (!table)
        return;
    OfficeCall([&] {
        if (rowCount == 0) {
            table->Dispose();
            return;
        }
        const int n = table->RowCount() - startingRow + 1;
        if (n < rowCount)
            table->InsertRows(startingRow, rowCount - n);
    });
}

void TOOoWriter::RemoveTableRows(const QString& tableName, int startingRow, int rowCount) {
    IOfficeDocument& document = Doc();
    std::unique_ptr<IOfficeTextTable> table =
        OfficeCall([&] { return document.TextTableByName(tableName); });
    if (table)
        OfficeCall([&] { table->RemoveRows(startingRow, rowCount); });
}

// Rows count from 1, and the name joins the column's letter and the row: row 3, column 2 is "B3".
// A column past 52 or a row below 1 gives nullptr, which ends the column loops of the callers.
std::unique_ptr<IOfficeTextCell> TOOoWriter::GetCellByRowCol(IOfficeTextTable& table, int row,
                                                             int col) {
    if (col < 1 || col > ColumnLetters.size() || row < 1)
        return nullptr;
    return OfficeCall([&] { return table.CellByName(ColumnLetters.at(col - 1) + IntToStr(row)); });
}

// The text is split on CRLF only, with a line break between pieces: "a\r\nb" gives "a", a break,
// "b"; a bare "\n" stays inside a piece.
void TOOoWriter::WriteTextToCell(IOfficeTextCell& cell, const QString& text) {
    OfficeCall([&] {
        cell.ClearText();
        std::unique_ptr<IOfficeTextCursor> cursor = cell.CreateCursor();
        const QStringList pieces = text.split(CRLF);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            cursor->InsertString(pieces.at(i));
            if (i + 1 < pieces.size())
                cursor->InsertLineBreak();
        }
    });
}

void TOOoWriter::WriteFieldToCell(IOfficeTextCell& cell, IOfficeTextField& userField) {
    OfficeCall([&] { cell.CreateCursor()->InsertField(userField); });
}

void TOOoWriter::CopyCellContent(IOfficeTextCell& sourceCell, IOfficeTextCell& destCell) {
    OfficeCall([&] { destCell.CreateCursor()->InsertString(sourceCell.Text()); });
}

void TOOoWriter::CopyCellAttributes(IOfficeTextCell& sourceCell, IOfficeTextCell& destCell) {
    const TOfficeProperties properties = OfficeCall([&] { return sourceCell.Properties(); });
    for (const TOfficeProperty& p : properties) {
        // Values that do not come across (structures, objects) and properties
        // the destination refuses (read-only ones) stay as they are.
        if (p.Value.Value().typeId() == qMetaTypeId<TOfficeOtherValue>())
            continue;
        try {
            destCell.SetProperty(p.Name, p.Value);
        } catch (const EOfficeError&) {
        }
    }
}

// Walks columns until the source row has no cell; a missing destination cell is skipped, and the
// walk goes on.
void TOOoWriter::CopyRowContent(IOfficeTextTable& table, int sourceIndex, int destIndex) {
    for (int col = 1;; ++col) {
        std::unique_ptr<IOfficeTextCell> source = GetCellByRowCol(table, sourceIndex, col);
        if (!source)
            return;
        std::unique_ptr<IOfficeTextCell> dest = GetCellByRowCol(table, destIndex, col);
        if (dest)
            CopyCellContent(*source, *dest);
    }
}

void TOOoWriter::GetCellAttributes(IOfficeTextCell& sourceCell, TStringList& list) {
    OOoDumpProperties(sourceCell, sourceCell.Name(), list);
}

// The cursor's properties are listed under the cell's name plus ":Text", apart from those of the
// cell itself.
void TOOoWriter::GetCellTextAttributes(IOfficeTextCell& sourceCell, TStringList& list) {
    std::unique_ptr<IOfficeTextCursor> cursor =
        OfficeCall([&] { return sourceCell.CreateCursor(); });
    OOoDumpProperties(*cursor, sourceCell.Name() + ":Text", list);
}

void TOOoWriter::SetCellBkColor(IOfficeTextCell& cell, TColor color) {
    OfficeCall([&] { cell.SetProperty("BackColor", int(OOoColorToRGB(color))); });
}

// Every master whose name starts with the filter is offered to the handler, which gets the part of
// the name after the filter and its separator, and may change the value. Only a change that
// SameVariant sees is written back, as text; the fields are refreshed once at the end.
void TOOoWriter::PerformTextFieldsAction(const TUserFieldEvent& action,
                                         const QString& fieldTypeFilter) {
    IOfficeDocument& document = Doc();
    const QStringList names = OfficeCall([&] { return document.FieldMasterNames(); });
    bool written = false;
    for (const QString& name : names) {
        if (!SameText(name.left(fieldTypeFilter.size()), fieldTypeFilter))
            continue;
        std::unique_ptr<IOfficeFieldMaster> master =
            OfficeCall([&] { return document.FieldMasterByName(name); });
        if (!master)
            continue;
        const Variant old = OfficeCall([&] { return master->GetProperty("Content"); });
        Variant value = old;
        action(*master, name.mid(fieldTypeFilter.size() + 1), value);
        if (SameVariant(old, value))
            continue;
        const QString text = OOoVariantToString(value);
        OfficeCall([&] { master->SetProperty("Content", text); });
        written = true;
    }
    if (written)
        RefreshTextFields();
}

void TOOoWriter::PerformGraphicObjectsAction(const TGraphicObjectEvent& action) {
    IOfficeDocument& document = Doc();
    std::vector<std::unique_ptr<IOfficeGraphic>> graphics =
        OfficeCall([&] { return document.GraphicObjects(); });
    bool changed = false;
    for (const std::unique_ptr<IOfficeGraphic>& graphic : graphics) {
        // A graphic whose origin is not a file URL gives the handler an empty name; any name the
        // handler returns is converted back into a URL.
        const QString old = OOoURLToFileName(OfficeCall([&] { return graphic->OriginURL(); }));
        const QString link =
            OfficeCall([&] { return graphic->GetProperty("HyperLinkName").AsString(); });
        QString fileName = old;
        action(*graphic, link, fileName);
        if (fileName == old)
            continue;
        OfficeCall([&] { graphic->SetGraphicURL(OOoFileNameToURL(fileName)); });
        changed = true;
    }
    if (changed)
        RefreshTextFields();
}

void TOOoWriter::PerformTableCellAction(const TTableCellTextEvent& action, const QString& tableName,
                                        int startingRow, int rowCount) {
    // The table is sized first; a rowCount of zero has just disposed it, so nothing is left to
    // fill.
    SetTableRows(tableName, startingRow, rowCount);
    if (rowCount == 0)
        return;
    IOfficeDocument& document = Doc();
    std::unique_ptr<IOfficeTextTable> table =
        OfficeCall([&] { return document.TextTableByName(tableName); });
    if (!table)
        return;
    const int rows = OfficeCall([&] { return table->RowCount(); });
    // Every row from startingRow to the table's end is offered, not only rowCount of them, with
    // the row counted from startingRow: with startingRow 2, the table's row 2 reaches the handler
    // as row 1. Only changed text is written.
    for (int r = startingRow; r <= rows; ++r) {
        for (int col = 1;; ++col) {
            std::unique_ptr<IOfficeTextCell> cell = GetCellByRowCol(*table, r, col);
            if (!cell)
                break;
            const QString old = OfficeCall([&] { return cell->Text(); });
            QString text = old;
            action(*cell, tableName, r - startingRow + 1, col, text);
            if (text != old)
                WriteTextToCell(*cell, text);
        }
    }
}

// ---------------------------------------------------------------------------
// TOOoCalc

TOOoCalc::TOOoCalc(QObject* owner) : TOOoDocument(owner, dtCalc) {}

void TOOoCalc::SetFileName(const QString& fileName) {
    if (fileName != FileName())
        TOOoDocument::SetFileName(fileName);
}

// Writes the new value and returns the cell's previous formula text; a missing cell gives an empty
// Variant and is not written.
Variant TOOoCalc::GetSetCellContent(const QString& cellName, const Variant& value,
                                    const QString& sheetName) {
    IOfficeDocument& document = Doc();
    return OfficeCall([&]() -> Variant {
        std::unique_ptr<IOfficeSheetCell> cell = document.Sheet(sheetName)->CellByName(cellName);
        if (!cell)
            return Variant();
        const QString old = cell->Formula();
        OOoWriteCalcValue(*cell, value);
        return old;
    });
}

void TOOoCalc::SetCellBkColor(const QString& cellName, TColor color, const QString& sheetName) {
    IOfficeDocument& document = Doc();
    OfficeCall([&] {
        std::unique_ptr<IOfficeSheetCell> cell = document.Sheet(sheetName)->CellByName(cellName);
        if (cell)
            cell->SetProperty("CellBackColor", int(OOoColorToRGB(color)));
    });
}

void TOOoCalc::SetCellRangeBkColor(IOfficeObject& cellRange, TColor color) {
    OfficeCall([&] { cellRange.SetProperty("CellBackColor", int(OOoColorToRGB(color))); });
}

// The range already has one row for the data, so rowCount - 1 rows are inserted: a rowCount of 3
// inserts 2, and 1 or less inserts none.
void TOOoCalc::SetTableRows(const QString& cellRangeName, int startingRow, int rowCount,
                            const QString& sheetName) {
    if (rowCount <= 1)
        return;
    IOfficeDocument& document = Doc();
    OfficeCall([&] {
        std::unique_ptr<IOfficeCellRange> range =
            document.Sheet(sheetName)->RangeByName(cellRangeName);
        if (range)
            range->InsertRows(startingRow, rowCount - 1);
    });
}

void TOOoCalc::PerformTableCellAction(const TSheetCellValueEvent& action, const QString& tableName,
                                      int startingRow, int rowCount, const QString& sheetName) {
    IOfficeDocument& document = Doc();
    std::unique_ptr<IOfficeSheet> sheet = OfficeCall([&] { return document.Sheet(sheetName); });
    // The rows go into the range of the sheet that is filled.
    SetTableRows(tableName, startingRow, rowCount, sheetName);
    std::unique_ptr<IOfficeCellRange> range =
        OfficeCall([&] { return sheet->RangeByName(tableName); });
    if (rowCount == 0 || !range)
        return;
    const int columns = OfficeCall([&] { return range->ColumnCount(); });
    const int rows = OfficeCall([&] { return range->RowCount(); });
    // The titles are the annotations of the range's first row, one per column, passed with each
    // cell of that column.
    QStringList titles;
    for (int i = 0; i < columns; ++i) {
        std::unique_ptr<IOfficeSheetCell> cell =
            OfficeCall([&] { return range->CellByPosition(i, 0); });
        titles << (cell ? OfficeCall([&] { return cell->Annotation(); }) : QString());
    }
    // Rows 1 to RowCount - 2 of the range are offered, counted from 0 at the title row, with
    // columns counted from 1 for the handler.
    for (int r = 1; r <= rows - 2; ++r) {
        for (int i = 0;; ++i) {
            std::unique_ptr<IOfficeSheetCell> cell =
                OfficeCall([&] { return range->CellByPosition(i, r); });
            if (!cell)
                break;
            // The old value is the formula as a string, so a handler that returns a number counts
            // as a change even for the same text, and the cell is rewritten through
            // OOoWriteCalcValue.
            const Variant old = OfficeCall([&] { return Variant(cell->Formula()); });
            Variant value = old;
            action(*cell, i < titles.size() ? titles.at(i) : QString(), r, i + 1, value);
            if (!SameVariant(old, value))
                OfficeCall([&] { OOoWriteCalcValue(*cell, value); });
        }
    }
}

void TOOoCalc::GetCellAttributes(IOfficeObject& sourceCell, TStringList& list) {
    OOoDumpProperties(sourceCell, QString(), list);
}

int TOOoCalc::GetNamedCellsCount() {
    IOfficeDocument& document = Doc();
    return int(OfficeCall([&] { return document.NamedRangeNames(); }).size());
}

QString TOOoCalc::GetNamedCellByIndex(int index) {
    IOfficeDocument& document = Doc();
    const QStringList names = OfficeCall([&] { return document.NamedRangeNames(); });
    if (index < 0 || index >= names.size())
        throw EOpenOfficeException(
            Format("com.sun.star.lang.IndexOutOfBoundsException: %d", {index}));
    return names.at(index);
}

// A named range whose content holds ":", such as "$Sheet1.$A$1:$C$4", is a table range; one such
// as "$Sheet1.$B$2" is a single cell.
TCellRangeType TOOoCalc::GetCellTypeByIndex(int index) {
    const QString name = GetNamedCellByIndex(index);
    IOfficeDocument& document = Doc();
    const QString content = OfficeCall([&] { return document.NamedRangeContent(name); });
    return content.contains(':') ? crTableRange : crSingleCell;
}

// The meta-objects of the components live in this object file, so that only
// programs that use the components link the office runtime.
#include "moc_OOoComponents.cpp"
