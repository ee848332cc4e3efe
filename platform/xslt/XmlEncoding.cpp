#include "platform/xslt/XmlEncoding.h"

#include "platform/rtl/Guards.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>

namespace {

struct TParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct TDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TXmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// The first error the parser reports, without its line break.
void KeepFirstError(void* context, xmlErrorPtr error) {
    auto* first = static_cast<QString*>(context);
    if (first->isEmpty() && error && error->message && error->level >= XML_ERR_ERROR) {
        *first = QString::fromUtf8(error->message).trimmed();
        if (error->line > 0)
            *first = QStringLiteral("line %1: %2").arg(error->line).arg(*first);
    }
}

xmlParserInputPtr RefuseEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

} // namespace

QByteArray XmlAsUtf8(const QByteArray& bytes) {
    if (bytes.size() > INT_MAX)
        throw EXslDataError(QStringLiteral("XML document: too large"));
    xmlInitParser();
    QString firstError;
    const xmlStructuredErrorFunc previousError = xmlStructuredError;
    void* const previousContext = xmlStructuredErrorContext;
    const xmlExternalEntityLoader previousLoader = xmlGetExternalEntityLoader();
    xmlSetStructuredErrorFunc(&firstError, KeepFirstError);
    // Nothing is read from elsewhere: no DTD, no external entity.
    xmlSetExternalEntityLoader(RefuseEntity);
    const TScopeExit restore([&] {
        xmlSetExternalEntityLoader(previousLoader);
        xmlSetStructuredErrorFunc(previousContext, previousError);
    });

    const std::unique_ptr<xmlParserCtxt, TParserContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        throw EXslDataError(QStringLiteral("XML document: out of memory"));
    // No encoding given: the parser detects it from the bytes and the declaration.
    const std::unique_ptr<xmlDoc, TDocDeleter> doc(
        xmlCtxtReadMemory(context.get(), bytes.constData(), int(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOWARNING));
    if (!doc || !context->wellFormed)
        throw EXslDataError(
            QStringLiteral("XML document: %1")
                .arg(firstError.isEmpty() ? QStringLiteral("not well-formed") : firstError));
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
    if (!text)
        throw EXslDataError(QStringLiteral("XML document: cannot be written again"));
    const std::unique_ptr<xmlChar, TXmlCharDeleter> owned(text);
    return QByteArray(reinterpret_cast<const char*>(text), size);
}
