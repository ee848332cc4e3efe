/*
 * Keeps one process-wide renderer in a function-local static. InitializeQVXXslUtils creates it,
 * FinalizeQVXXslUtils frees it, and XslRendering returns it or null. Both public transforms go
 * through Apply, which refuses while FUseMSXML is false and otherwise passes the texts and the
 * stylesheet name to TransformXml. The file variant also checks that the file exists, reads it as
 * UTF-8, adds the file name to most error messages, and turns every line break into CR LF.
 */
#include "reports/QVXXslUtils.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xslt/XslTransform.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// A function-local static is built on its first call, so it exists whenever the init and finalize
// functions reach it.
std::unique_ptr<TXslRendering>& GlobalRendering() {
    static std::unique_ptr<TXslRendering> rendering;
    return rendering;
}

} // namespace

QString TXslRendering::Apply(const QString& xmlText, const QString& xslText,
                             const QString& xslFileName) const {
    if (!FUseMSXML)
        throw Exception(SLibXML2NotIncluded());
    return TransformXml(xmlText, xslText, xslFileName);
}

QString TXslRendering::ApplyXslToXml(const QString& xmlText, const QString& xslText,
                                     TXslOutput /*xslOutput*/) const {
    // An empty file name gives the transform no folder for resolving imports.
    return Apply(xmlText, xslText, {});
}

QString TXslRendering::ApplyXslFileToXml(const QString& xmlText, const QString& xslFileName,
                                         TXslOutput /*xslOutput*/) const {
    // isFile is also false for a folder. This check sits outside the try, so its message gets no "
    // in file " suffix.
    if (!QFileInfo(xslFileName).isFile())
        throw Exception(Format(QVLibMessages::FILE_NOT_FOUND(), {xslFileName}));
    QString result;
    try {
        QFile file(xslFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EInOutError(Format(ERR_CANNOT_OPEN_FILE(), {xslFileName}));
        result = Apply(xmlText, QString::fromUtf8(file.readAll()), xslFileName);
    } catch (const EXslDataError&) {
        throw; // the XML text is at fault, not the stylesheet
    } catch (const EXslStopped&) {
        throw; // the user's doing, not the stylesheet's
    } catch (const Exception& e) {
        // Re-raised as a plain Exception, so a caller catching a narrower type sees only
        // Exception.
        throw Exception(e.Message() + QStringLiteral(" in file ") + xslFileName);
    }
    return ToCrLf(result);
}

// "a\rb\nc\r\nd" gives "a\r\nb\r\nc\r\nd": a CR LF pair is copied once, not doubled. The reserve
// allows about one added character per 16.
QString ToCrLf(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            result += QLatin1String("\r\n");
        } else if (c == QLatin1Char('\n')) {
            result += QLatin1String("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

TXslRendering* XslRendering() {
    return GlobalRendering().get();
}

void InitializeQVXXslUtils() {
    // A second call keeps the existing renderer.
    if (!GlobalRendering())
        GlobalRendering() = std::make_unique<TXslRendering>();
}

void FinalizeQVXXslUtils() {
    // Deletes the renderer; XslRendering returns null from here on.
    GlobalRendering().reset();
}
