#include "platform/xslt/XslTransform.h"

#include "platform/os/Process.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StopRequest.h"

#include <libexslt/exslt.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/extra.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Entities are substituted (internal ones, within libxml2's limits: no huge
// mode); the declared encoding is ignored, as every text arrives as UTF-8; no
// network. No DTD is loaded: XML_PARSE_DTDLOAD is left out.
constexpr int ParseOptions =
    XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;

// What one transformation collects from the libraries' callbacks.
struct TCall {
    QString Folder;       // canonical folder files may be read from; empty: none
    QStringList Messages; // the libraries' messages, one per line, in order
    QString Pending;      // a message not yet ended by its line break
    QString FirstError;   // the first parse error of the text being parsed
    int FirstErrorLine = 0;
    QString Refusal; // what the security rules refused, when anything
    int RefusalLine = 0;

    void Refuse(const QString& what, int line = 0) {
        if (Refusal.isEmpty()) {
            Refusal = what;
            RefusalLine = line;
        }
        Messages.append(what);
    }
    QString Text() const {
        QStringList lines = Messages;
        if (!Pending.trimmed().isEmpty())
            lines.append(Pending.trimmed());
        return lines.join(QLatin1Char('\n'));
    }
};

thread_local TCall* CurrentCall = nullptr;

TXslLimits& Limits() {
    static TXslLimits limits;
    return limits;
}

// The memory libxml2 and libxslt hold, counted while a transformation runs:
// an allocation that would pass the bound fails (the libraries then stop with
// their own out-of-memory error) and the bound is marked as reached. Blocks
// are plain malloc blocks either way, so one taken before the count began may
// be freed through it and the other way round.
std::atomic<qint64> CountedBytes{0};
std::atomic<qint64> MaxCountedBytes{0};
std::atomic<bool> MemoryBoundReached{false};

bool WouldPassBound(size_t more) {
    if (CountedBytes.load(std::memory_order_relaxed) + qint64(more) <= MaxCountedBytes)
        return false;
    MemoryBoundReached = true;
    return true;
}

void* CountedMalloc(size_t size) {
    if (WouldPassBound(size))
        return nullptr;
    void* block = std::malloc(size);
    if (block)
        CountedBytes += qint64(malloc_usable_size(block));
    return block;
}

void CountedFree(void* block) {
    if (!block)
        return;
    CountedBytes -= qint64(malloc_usable_size(block));
    std::free(block);
}

void* CountedRealloc(void* block, size_t size) {
    const size_t old = block ? malloc_usable_size(block) : 0;
    if (size > old && WouldPassBound(size - old))
        return nullptr;
    void* moved = std::realloc(block, size);
    if (moved)
        CountedBytes += qint64(malloc_usable_size(moved)) - qint64(old);
    return moved;
}

char* CountedStrdup(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(CountedMalloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// Counts the libraries' memory for the time of a transformation.
class TMemoryBound {
public:
    explicit TMemoryBound(qint64 maxBytes) {
        xmlMemGet(&FFree, &FMalloc, &FRealloc, &FStrdup);
        CountedBytes = 0;
        MaxCountedBytes = maxBytes;
        MemoryBoundReached = false;
        xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
    }
    ~TMemoryBound() { xmlMemSetup(FFree, FMalloc, FRealloc, FStrdup); }
    TMemoryBound(const TMemoryBound&) = delete;
    TMemoryBound& operator=(const TMemoryBound&) = delete;

private:
    xmlFreeFunc FFree = nullptr;
    xmlMallocFunc FMalloc = nullptr;
    xmlReallocFunc FRealloc = nullptr;
    xmlStrdupFunc FStrdup = nullptr;
};

// The template a worker is running, where the process that waits for it reads
// it when it has to stop the worker: written by the worker only, between
// two odd-even turns of Turn, so that a name cut short by the stop is seen.
struct TWorkerPage {
    std::atomic<unsigned> Turn{0};
    int Length = 0;
    char Name[512] = {};
};
TWorkerPage* CurrentPage = nullptr;

// Watches a running transformation through libxslt's debugger hook, which
// it calls before every instruction: past the memory bound the
// transformation is stopped, naming the template that was running. The
// time bound is kept by the waiting process, which can end the worker
// wherever it is (inside one long XPath expression too).
struct TWatch {
    qint64 MaxBytes = 0;
    const void* Last = nullptr;         // the template element published last
    std::vector<xsltTemplatePtr> Calls; // the templates entered and not left
    QString Template;                   // the template that ran last
    QString Stopped;                    // why the transformation was stopped
};
thread_local TWatch* CurrentWatch = nullptr;

QString TemplateName(xsltTemplatePtr templ) {
    if (!templ)
        return QStringLiteral("the stylesheet's top level");
    if (templ->name)
        return QStringLiteral("template \"%1\"")
            .arg(QString::fromUtf8(reinterpret_cast<const char*>(templ->name)));
    if (templ->match)
        return QStringLiteral("template matching \"%1\"")
            .arg(QString::fromUtf8(reinterpret_cast<const char*>(templ->match)));
    return QStringLiteral("a template");
}

QString Megabytes(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

// A size in megabytes, with a tenth below ten.
QString SizeInMegabytes(qint64 bytes) {
    const double megabytes = double(bytes) / (1024 * 1024);
    return QString::number(megabytes, 'f', megabytes < 10 ? 1 : 0);
}

void Publish(const QString& name) {
    if (TWorkerPage* page = CurrentPage) {
        const QByteArray bytes = name.toUtf8().left(int(sizeof(page->Name)));
        page->Turn.fetch_add(1);
        std::memcpy(page->Name, bytes.constData(), size_t(bytes.size()));
        page->Length = int(bytes.size());
        page->Turn.fetch_add(1);
    }
}

void NoteTemplate(TWatch& watch, const void* key, const QString& name) {
    if (key == watch.Last)
        return;
    watch.Last = key;
    watch.Template = name;
    Publish(name);
}

QString AttributeOf(xmlNodePtr element, const char* name) {
    xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    const std::unique_ptr<xmlChar, void (*)(xmlChar*)> owned(value,
                                                             [](xmlChar* text) { xmlFree(text); });
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// The xsl:template element an instruction of the stylesheet stands in.
xmlNodePtr TemplateElementOf(xmlNodePtr instruction) {
    for (xmlNodePtr node = instruction; node && node->type == XML_ELEMENT_NODE; node = node->parent)
        if (node->ns && xmlStrEqual(node->ns->href, XSLT_NAMESPACE) &&
            xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>("template")))
            return node;
    return nullptr;
}

// The template the instruction belongs to runs now (inside one of its
// expressions, perhaps, for long).
void NoteInstruction(TWatch& watch, xmlNodePtr instruction) {
    xmlNodePtr element = TemplateElementOf(instruction);
    if (element == watch.Last)
        return;
    QString name = QStringLiteral("the stylesheet's top level");
    if (element) {
        const QString named = AttributeOf(element, "name");
        const QString match = AttributeOf(element, "match");
        name = !named.isEmpty()   ? QStringLiteral("template \"%1\"").arg(named)
               : !match.isEmpty() ? QStringLiteral("template matching \"%1\"").arg(match)
                                  : QStringLiteral("a template");
    }
    NoteTemplate(watch, element, name);
}

void WatchInstruction(xmlNodePtr instruction, xmlNodePtr /*node*/, xsltTemplatePtr templ,
                      xsltTransformContextPtr context) {
    TWatch* watch = CurrentWatch;
    if (!watch || !context || context->state == XSLT_STATE_STOPPED)
        return;
    if (templ)
        NoteTemplate(*watch, templ->elem, TemplateName(templ));
    else if (instruction && instruction->doc == context->style->doc)
        NoteInstruction(*watch, instruction);
    // One XPath expression is bounded by its own count of steps, from here on.
    if (context->xpathCtxt)
        context->xpathCtxt->opCount = 0;
    if (!MemoryBoundReached)
        return;
    const QString name = watch->Template.isEmpty() ? TemplateName(templ) : watch->Template;
    watch->Stopped =
        QStringLiteral("The transformation was stopped in %1: it built more than %2 MB")
            .arg(name, Megabytes(watch->MaxBytes));
    context->state = XSLT_STATE_STOPPED;
}

int EnterTemplate(xsltTemplatePtr templ, xmlNodePtr /*source*/) {
    if (CurrentWatch && templ)
        NoteTemplate(*CurrentWatch, templ->elem, TemplateName(templ));
    return 1;
}

void LeaveTemplate() {}

// Installs the watch for one transformation.
class TWatchScope {
public:
    TWatchScope(TWatch& watch, xsltTransformContextPtr context) : FPrevious(CurrentWatch) {
        CurrentWatch = &watch;
        void* callbacks[] = {reinterpret_cast<void*>(WatchInstruction),
                             reinterpret_cast<void*>(EnterTemplate),
                             reinterpret_cast<void*>(LeaveTemplate)};
        xsltSetDebuggerCallbacks(3, callbacks);
        context->debugStatus = XSLT_DEBUG_CONT;
        // Steps of one expression (a count over a huge product of node sets).
        if (context->xpathCtxt)
            context->xpathCtxt->opLimit = 200UL * 1000 * 1000;
    }
    ~TWatchScope() {
        void* none[] = {nullptr, nullptr, nullptr};
        xsltSetDebuggerCallbacks(3, none);
        CurrentWatch = FPrevious;
    }
    TWatchScope(const TWatchScope&) = delete;
    TWatchScope& operator=(const TWatchScope&) = delete;

private:
    TWatch* FPrevious;
};

void CollectGeneric(void* /*context*/, const char* format, ...) {
    if (!CurrentCall)
        return;
    va_list args;
    va_start(args, format);
    const QString piece = QString::vasprintf(format, args);
    va_end(args);
    CurrentCall->Pending += piece;
    qsizetype end;
    while ((end = CurrentCall->Pending.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = CurrentCall->Pending.left(end).trimmed();
        CurrentCall->Pending.remove(0, end + 1);
        if (!line.isEmpty())
            CurrentCall->Messages.append(line);
    }
}

void CollectStructured(void* /*context*/, xmlErrorPtr error) {
    if (!CurrentCall || !error || error->level < XML_ERR_ERROR)
        return;
    const QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    if (CurrentCall->FirstError.isEmpty()) {
        CurrentCall->FirstError = message;
        CurrentCall->FirstErrorLine = error->line;
    }
    CurrentCall->Messages.append(
        error->line > 0 ? QStringLiteral("line %1: %2").arg(error->line).arg(message) : message);
}

// The local file a URI names, empty for any other scheme.
QString LocalFile(const char* uri) {
    if (!uri)
        return {};
    const QString text = QString::fromUtf8(uri);
    const QUrl url(text);
    if (url.scheme() == QLatin1String("file"))
        return url.toLocalFile();
    if (!url.scheme().isEmpty() && url.scheme().size() > 1) // "C:" stays a path
        return {};
    if (QFileInfo::exists(text))
        return text;
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// True when file exists inside the call's folder (links followed).
bool InsideCallFolder(const QString& file) {
    if (!CurrentCall || CurrentCall->Folder.isEmpty() || file.isEmpty())
        return false;
    const QString canonical = QFileInfo(file).canonicalFilePath();
    return !canonical.isEmpty() && canonical.startsWith(CurrentCall->Folder + QLatin1Char('/'));
}

int CheckRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
    if (InsideCallFolder(QString::fromUtf8(value ? value : "")))
        return 1;
    if (CurrentCall)
        CurrentCall->Refuse(
            QStringLiteral("Reading \"%1\" refused").arg(QString::fromUtf8(value ? value : "")));
    return 0;
}

int RefuseWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value) {
    if (!CurrentCall)
        return 0;
    // Where the stylesheet asked for it, when known.
    const long line = context && context->inst ? xmlGetLineNo(context->inst) : 0;
    const QString file = QString::fromUtf8(value ? value : "");
    CurrentCall->Refuse(
        line > 0
            ? QStringLiteral("Writing \"%1\" refused, line %2: a template may not write files")
                  .arg(file)
                  .arg(line)
            : QStringLiteral("Writing \"%1\" refused: a template may not write files").arg(file),
        int(line));
    return 0;
}

int RefuseNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
    if (CurrentCall)
        CurrentCall->Refuse(QStringLiteral("Network access to \"%1\" refused")
                                .arg(QString::fromUtf8(value ? value : "")));
    return 0;
}

// No external entity and no DTD, from anywhere.
xmlParserInputPtr RefuseEntity(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (CurrentCall) {
        const char* name = url ? url : (id ? id : "");
        const int line = context && context->input ? context->input->line : 0;
        CurrentCall->Refuse(
            QStringLiteral("External entity \"%1\" refused").arg(QString::fromUtf8(name)), line);
    }
    return nullptr;
}

struct TParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using TParserContext = std::unique_ptr<xmlParserCtxt, TParserContextDeleter>;
struct TDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocDeleter>;
struct TStylesheetDeleter {
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
using TStylesheet = std::unique_ptr<xsltStylesheet, TStylesheetDeleter>;
struct TTransformContextDeleter {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
using TTransformContext = std::unique_ptr<xsltTransformContext, TTransformContextDeleter>;
struct TSecurityPrefsDeleter {
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
using TSecurityPrefs = std::unique_ptr<xsltSecurityPrefs, TSecurityPrefsDeleter>;
struct TXmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// Parses bytes as UTF-8 into a document; null when they are not well-formed.
// dict, when given, is shared with the document (libxslt compares names by it).
TDoc ParseBytes(const QByteArray& bytes, const QByteArray& url, xmlDictPtr dict) {
    if (bytes.size() > INT_MAX)
        return nullptr;
    TParserContext context(xmlNewParserCtxt());
    if (!context)
        return nullptr;
    if (dict) {
        xmlDictFree(context->dict);
        context->dict = dict;
        xmlDictReference(dict);
    }
    TDoc doc(xmlCtxtReadMemory(context.get(), bytes.constData(), int(bytes.size()),
                               url.isEmpty() ? nullptr : url.constData(), "UTF-8", ParseOptions));
    if (!context->wellFormed || (CurrentCall && !CurrentCall->Refusal.isEmpty()))
        doc.reset();
    return doc;
}

// libxslt's loader of imports, includes and document(): files inside the
// stylesheet's folder only, parsed as the main texts are.
xmlDocPtr LoadDocument(const xmlChar* uri, xmlDictPtr dict, int /*options*/, void* /*context*/,
                       xsltLoadType /*type*/) {
    const QString file = LocalFile(reinterpret_cast<const char*>(uri));
    if (!InsideCallFolder(file)) {
        if (CurrentCall)
            CurrentCall->Refuse(QStringLiteral("Reading \"%1\" refused")
                                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(uri))));
        return nullptr;
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return nullptr;
    return ParseBytes(input.readAll(), QByteArray(reinterpret_cast<const char*>(uri)), dict)
        .release();
}

// Installs the call's handlers, loaders and security rules, and puts the
// libraries' own back on every way out.
class TCallScope {
public:
    explicit TCallScope(TCall& call)
        : FPreviousCall(CurrentCall), FGenericError(xmlGenericError),
          FGenericContext(xmlGenericErrorContext), FStructuredError(xmlStructuredError),
          FStructuredContext(xmlStructuredErrorContext), FXsltError(xsltGenericError),
          FXsltContext(xsltGenericErrorContext), FEntityLoader(xmlGetExternalEntityLoader()),
          FDocLoader(xsltDocDefaultLoader), FDefaultPrefs(xsltGetDefaultSecurityPrefs()),
          FPrefs(xsltNewSecurityPrefs()) {
        CurrentCall = &call;
        xmlSetGenericErrorFunc(nullptr, CollectGeneric);
        xmlSetStructuredErrorFunc(nullptr, CollectStructured);
        xsltSetGenericErrorFunc(nullptr, CollectGeneric);
        xmlSetExternalEntityLoader(RefuseEntity);
        xsltSetLoaderFunc(LoadDocument);
        if (FPrefs) {
            xsltSetSecurityPrefs(FPrefs.get(), XSLT_SECPREF_READ_FILE, CheckRead);
            xsltSetSecurityPrefs(FPrefs.get(), XSLT_SECPREF_WRITE_FILE, RefuseWrite);
            xsltSetSecurityPrefs(FPrefs.get(), XSLT_SECPREF_CREATE_DIRECTORY, RefuseWrite);
            xsltSetSecurityPrefs(FPrefs.get(), XSLT_SECPREF_READ_NETWORK, RefuseNetwork);
            xsltSetSecurityPrefs(FPrefs.get(), XSLT_SECPREF_WRITE_NETWORK, RefuseNetwork);
        }
        // Imports and includes are checked against the default rules.
        xsltSetDefaultSecurityPrefs(FPrefs.get());
    }
    ~TCallScope() {
        xsltSetDefaultSecurityPrefs(FDefaultPrefs);
        xsltSetLoaderFunc(FDocLoader);
        xmlSetExternalEntityLoader(FEntityLoader);
        xsltSetGenericErrorFunc(FXsltContext, FXsltError);
        xmlSetStructuredErrorFunc(FStructuredContext, FStructuredError);
        xmlSetGenericErrorFunc(FGenericContext, FGenericError);
        CurrentCall = FPreviousCall;
    }
    TCallScope(const TCallScope&) = delete;
    TCallScope& operator=(const TCallScope&) = delete;

    xsltSecurityPrefsPtr Prefs() const { return FPrefs.get(); }

private:
    TCall* FPreviousCall;
    xmlGenericErrorFunc FGenericError;
    void* FGenericContext;
    xmlStructuredErrorFunc FStructuredError;
    void* FStructuredContext;
    xmlGenericErrorFunc FXsltError;
    void* FXsltContext;
    xmlExternalEntityLoader FEntityLoader;
    xsltDocLoaderFunc FDocLoader;
    xsltSecurityPrefsPtr FDefaultPrefs;
    TSecurityPrefs FPrefs;
};

void InitializeLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        exsltRegisterAll();
    });
}

template <class TError>
TDoc ParseText(TCall& call, const QString& text, const QByteArray& url, const QString& what) {
    call.FirstError.clear();
    call.FirstErrorLine = 0;
    TDoc doc = ParseBytes(text.toUtf8(), url, nullptr);
    if (doc)
        return doc;
    QString message = call.Refusal.isEmpty() ? call.FirstError : call.Refusal;
    const int line = call.Refusal.isEmpty() ? call.FirstErrorLine : call.RefusalLine;
    if (message.isEmpty())
        message = QStringLiteral("not well-formed");
    throw TError(line > 0 ? QStringLiteral("%1, line %2: %3").arg(what).arg(line).arg(message)
                          : QStringLiteral("%1: %2").arg(what, message));
}

QString Failure(const TCall& call, const QString& fallback) {
    if (!call.Refusal.isEmpty())
        return call.Refusal;
    const QString text = call.Text();
    return text.isEmpty() ? fallback : text;
}

} // namespace

namespace {

// Xalan's redirect extension under the namespace stylesheets use today, which
// libxslt knows only under its older name: declared under that one, its
// redirect:write is a write like any other, which the security rules refuse
// naming the file, rather than an unknown element.
void UseKnownRedirectNamespace(xmlNodePtr node) {
    static const xmlChar* const Current =
        reinterpret_cast<const xmlChar*>("http://xml.apache.org/xalan/redirect");
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
            if (ns->href && xmlStrEqual(ns->href, Current)) {
                xmlFree(const_cast<xmlChar*>(ns->href));
                ns->href = xmlStrdup(XSLT_XALAN_NAMESPACE);
            }
        UseKnownRedirectNamespace(node->children);
    }
}

struct TOutputBufferDeleter {
    void operator()(xmlOutputBuffer* buffer) const { xmlOutputBufferClose(buffer); }
};

// The result as the stylesheet's output settings write it (UTF-8). Memory
// that runs out while it is written leaves the buffer short, or no text at
// all: an error, never a shorter or empty result.
QByteArray SaveResult(xmlDocPtr result, xsltStylesheetPtr style) {
    if (!result->children)
        return {}; // the stylesheet made nothing
    // The text is written into memory the bound counts, beside the result's
    // tree and the documents it was made from: a page far smaller than the
    // bound may not fit in what they leave.
    const qint64 held = CountedBytes.load();
    const std::unique_ptr<xmlOutputBuffer, TOutputBufferDeleter> buffer(
        xmlAllocOutputBuffer(nullptr));
    const bool written =
        buffer && xsltSaveResultTo(buffer.get(), result, style) >= 0 && buffer->error == 0;
    const xmlChar* content = written ? xmlOutputBufferGetContent(buffer.get()) : nullptr;
    if (!content) {
        if (MemoryBoundReached)
            throw EXslError(
                QStringLiteral("Cannot write the transformation's result: the result and the "
                               "documents it was made from took %1 MB of the transformation's "
                               "memory bound of %2 MB, and its text needs more than the rest")
                    .arg(SizeInMegabytes(held), Megabytes(Limits().MaxBytes)));
        throw EXslError(QStringLiteral("Cannot write the transformation's result: out of memory"));
    }
    return QByteArray(reinterpret_cast<const char*>(content),
                      qsizetype(xmlOutputBufferGetSize(buffer.get())));
}

// The transformation itself, run by the worker: the result's bytes (UTF-8).
QByteArray TransformHere(const QString& xml, const QString& xsl, const QString& stylesheetFile) {
    TCall call;
    QByteArray baseUrl;
    if (!stylesheetFile.isEmpty()) {
        const QFileInfo info(stylesheetFile);
        call.Folder = info.absoluteDir().canonicalPath();
        baseUrl = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    }
    TCallScope scope(call);
    if (!scope.Prefs())
        throw EXslError(QStringLiteral("Cannot set up the XSL security rules"));

    const TMemoryBound memory(Limits().MaxBytes);
    TDoc data = ParseText<EXslDataError>(call, xml, {}, QStringLiteral("XML document"));
    TDoc styleDoc = ParseText<EXslError>(call, xsl, baseUrl, QStringLiteral("XSL stylesheet"));
    UseKnownRedirectNamespace(xmlDocGetRootElement(styleDoc.get()));
    // On success the stylesheet owns its document; on failure it is still ours.
    TStylesheet style(xsltParseStylesheetDoc(styleDoc.get()));
    if (!style || style->errors > 0 || !call.Refusal.isEmpty()) {
        if (!style)
            styleDoc.reset();
        else
            styleDoc.release();
        throw EXslError(QStringLiteral("XSL stylesheet: %1")
                            .arg(Failure(call, QStringLiteral("not a valid stylesheet"))));
    }
    styleDoc.release();

    // Whatever encoding the stylesheet declares for its output, the result is
    // UTF-8, and says so in its declaration or meta element.
    xmlFree(const_cast<xmlChar*>(style->encoding));
    style->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));

    TTransformContext context(xsltNewTransformContext(style.get(), data.get()));
    if (!context)
        throw EXslError(QStringLiteral("Cannot start the transformation"));
    xsltSetCtxtSecurityPrefs(scope.Prefs(), context.get());
    TWatch watch;
    watch.MaxBytes = Limits().MaxBytes;
    TDoc result;
    {
        const TWatchScope watching(watch, context.get());
        result.reset(xsltApplyStylesheetUser(style.get(), data.get(), nullptr, nullptr, nullptr,
                                             context.get()));
    }
    if (watch.Stopped.isEmpty() && MemoryBoundReached)
        watch.Stopped =
            QStringLiteral("The transformation was stopped in %1: it built more than %2 MB")
                .arg(watch.Template.isEmpty() ? QStringLiteral("a template") : watch.Template,
                     Megabytes(watch.MaxBytes));
    if (!watch.Stopped.isEmpty())
        throw EXslError(watch.Stopped);
    if (!result || context->state != XSLT_STATE_OK || !call.Refusal.isEmpty())
        throw EXslError(Failure(call, QStringLiteral("The transformation stopped")));

    return SaveResult(result.get(), style.get());
}

// Closes the descriptors from first to last, as many as are open.
void CloseDescriptors(unsigned first, unsigned last) {
    if (::close_range(first, last, 0) == 0)
        return;
    rlimit open{};
    const unsigned end = ::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY
                             ? unsigned(std::min<rlim_t>(open.rlim_cur, 1U << 20))
                             : 1U << 16;
    for (unsigned fd = first; fd <= last && fd < end; ++fd)
        ::close(int(fd));
}

// What a worker sends back: one letter, then the result or the error's text.
constexpr char ResultSent = 'R';
constexpr char ErrorSent = 'E';
constexpr char DataErrorSent = 'D';

// The worker: transforms, sends what came of it and ends, running nothing
// of the program's own on its way out.
[[noreturn]] void RunWorker(int fd, TWorkerPage* page, const QString& xml, const QString& xsl,
                            const QString& stylesheetFile) {
    CurrentPage = page;
    QByteArray message;
    try {
        message = ResultSent + TransformHere(xml, xsl, stylesheetFile);
    } catch (const EXslDataError& e) {
        message = DataErrorSent + e.Message().toUtf8();
    } catch (const Exception& e) {
        message = ErrorSent + e.Message().toUtf8();
    } catch (const std::bad_alloc&) {
        message = QByteArray(1, ErrorSent) + "Cannot write the transformation's result: out of "
                                             "memory";
    } catch (...) {
        message = QByteArray(1, ErrorSent) + "The transformation failed";
    }
    ::_exit(WriteAllToDescriptor(fd, message) ? 0 : 1);
}

// The worker ends with the program, whatever way the program ends, and never
// runs longer than its bound on its own: killed at its time bound in
// processor time (the waiting process may be gone). It keeps no descriptor
// but the standard ones and its pipe, so that it holds nothing of the
// program's (the lock of the open game above all).
void PrepareWorker(pid_t parent, int fd, const TXslLimits& limits) {
    EndWithParentProcess(parent);
    const rlim_t seconds = rlim_t(std::max(1, (limits.TimeMs + 999) / 1000));
    const rlimit cpu{seconds, seconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // Killed at that bound, it leaves no core: it would hold the game's data.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const unsigned first = 3;
    if (unsigned(fd) > first)
        CloseDescriptors(first, unsigned(fd) - 1);
    CloseDescriptors(unsigned(fd) + 1, ~0U);
}

// The page a worker publishes its template on, shared with it.
class TSharedPage {
public:
    TSharedPage()
        : FMemory(::mmap(nullptr, sizeof(TWorkerPage), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
        if (FMemory == MAP_FAILED)
            throw EXslError(QStringLiteral("Cannot start the transformation"));
        new (FMemory) TWorkerPage;
    }
    ~TSharedPage() { ::munmap(FMemory, sizeof(TWorkerPage)); }
    TSharedPage(const TSharedPage&) = delete;
    TSharedPage& operator=(const TSharedPage&) = delete;
    TWorkerPage* Page() const { return static_cast<TWorkerPage*>(FMemory); }
    // The template the worker ran last, once it has ended.
    QString Template() const {
        const TWorkerPage* page = Page();
        const unsigned turn = page->Turn.load();
        if (turn % 2 != 0 || page->Length <= 0)
            return QStringLiteral("a template");
        return QString::fromUtf8(page->Name, std::min<int>(page->Length, sizeof(page->Name)));
    }

private:
    void* FMemory;
};

// A worker process and the reading end of its pipe: a worker still running
// when this goes is ended, and every worker is waited for.
class TWorker {
public:
    TWorker(pid_t pid, int fd) : FPid(pid), FFd(fd) {}
    ~TWorker() {
        Kill();
        ::close(FFd);
    }
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;
    int Fd() const { return FFd; }
    void Kill() {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGKILL);
        Wait();
    }
    // Waits for the worker's end: its wait status.
    int Wait() {
        int status = 0;
        while (FPid > 0 && ::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FPid = 0;
        return status;
    }

private:
    pid_t FPid;
    int FFd;
};

} // namespace

// A transformation runs in a worker process of its own, which is ended at the
// time bound or when the user stops the operation, wherever it is: libxslt
// gives no way back from inside one XPath expression (a union of two large
// node sets compares every node of one with every node of the other), and
// cannot be interrupted safely in place.
QString TransformXml(const QString& xml, const QString& xsl, const QString& stylesheetFile) {
    InitializeLibraries();
    const TXslLimits limits = Limits();
    const TSharedPage page;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EXslError(QStringLiteral("Cannot start the transformation"));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        PrepareWorker(parent, fds[1], limits);
        RunWorker(fds[1], page.Page(), xml, xsl, stylesheetFile);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        throw EXslError(QStringLiteral("Cannot start the transformation"));
    }
    TWorker worker(pid, fds[0]);
    const auto TimeBoundReached = [&page, &limits] {
        return EXslError(QStringLiteral("The transformation was stopped in %1: it ran longer "
                                        "than %2 s")
                             .arg(page.Template())
                             .arg(limits.TimeMs / 1000.0));
    };
    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    for (;;) {
        if (OperationStopped())
            throw EXslStopped(OperationStoppedText());
        const qint64 left = limits.TimeMs - clock.elapsed();
        if (left <= 0) {
            worker.Kill();
            throw TimeBoundReached();
        }
        pollfd ready{worker.Fd(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(std::min<qint64>(left, 20)));
        if (polled <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::read(worker.Fd(), buffer, sizeof(buffer));
        if (n > 0)
            received.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    const int status = worker.Wait();
    // Its processor time bound reached before the waiting saw the time pass.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        throw TimeBoundReached();
    if (received.isEmpty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EXslError(WIFSIGNALED(status)
                            ? QStringLiteral("The transformation ended abnormally (signal %1)")
                                  .arg(WTERMSIG(status))
                            : QStringLiteral("The transformation ended abnormally"));
    const QString text = QString::fromUtf8(received.constData() + 1, received.size() - 1);
    switch (received.at(0)) {
    case ResultSent:
        return text;
    case DataErrorSent:
        throw EXslDataError(text);
    default:
        throw EXslError(text);
    }
}

TXslLimits XslLimits() {
    return Limits();
}

TXslLimits SetXslLimits(const TXslLimits& limits) {
    const TXslLimits previous = Limits();
    Limits() = limits;
    return previous;
}

QByteArray XmlWithoutDoctype(const QString& xml) {
    InitializeLibraries();
    TCall call;
    const TCallScope scope(call);
    const TMemoryBound memory(Limits().MaxBytes);
    TDoc doc = ParseText<EXslDataError>(call, xml, {}, QStringLiteral("XML document"));
    if (xmlDtdPtr dtd = xmlGetIntSubset(doc.get())) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        xmlFreeDtd(dtd);
    }
    doc->intSubset = nullptr;
    doc->extSubset = nullptr;
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &bytes, &size, "UTF-8");
    if (!bytes)
        throw EXslDataError(QStringLiteral("XML document: cannot be written again"));
    const std::unique_ptr<xmlChar, TXmlCharDeleter> owned(bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), size);
}
