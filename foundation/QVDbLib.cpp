/*
 * Maps data types to default widths and to kinds through switch tables. A component's text
 * property is read or written by name only after the meta-object system confirms that it exists
 * and holds a QString, so absent or non-text properties are skipped without error. A translated
 * search-failure message is also provided.
 */
#include "foundation/QVDbLib.h"

#include "foundation/QVMultiLanguage.h"
#include "platform/comp/TypInfo.h"

#include <QMetaProperty>

int DefaultFieldWidth(TFieldType dataType, int width) {
    if (width > 0)
        return width;
    switch (dataType) {
    case ftSmallint:
    case ftWord:
    case ftBoolean:
        return 4;
    case ftInteger:
    case ftTime:
    case ftAutoInc:
    case ftLargeint:
        return 8;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftFMTBcd:
        return 12;
    case ftDateTime:
    case ftTimeStamp:
        return 16;
    case ftParadoxOle:
        return 20;
    case ftGuid:
        return 28;
    case ftString:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftADT:
    case ftOraBlob:
    case ftOraClob:
    case ftVariant:
    case ftWideMemo:
        // Width is at most 0 here, so these types return it unchanged, 0 or negative, instead of a
        // default.
        return width;
    default:
        return 0;
    }
}

int FieldTypeKind(TFieldType dataType) {
    switch (dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        return 1;
    case ftBoolean:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return 2;
    default:
        return 0;
    }
}

namespace {

bool IsTextProperty(const QObject* component, const QString& propertyName) {
    if (!component || propertyName.isEmpty())
        return false;
    const QMetaProperty prop = FindProperty(component, propertyName);
    // Checks the stored type, not whether it converts, so an int property counts as absent.
    return prop.isValid() && prop.metaType().id() == QMetaType::QString;
}

} // namespace

QString GetStrPropIfExists(const QObject* component, const QString& propertyName) {
    if (!IsTextProperty(component, propertyName))
        return QString();
    return GetPropValue(component, propertyName).AsString();
}

void SetStrPropIfExists(QObject* component, const QString& propertyName, const QString& value) {
    if (IsTextProperty(component, propertyName))
        SetPropValue(component, propertyName, Variant(value));
}

QString ERR_RICERCA_FALLITA() {
    // Looks the key up in the "QVDbLib" section, with the Italian and English texts passed
    // alongside.
    return GetTranslatedMessage(QStringLiteral("QVDbLib"), QStringLiteral("ERR_RICERCA_FALLITA"),
                                QStringLiteral("Corrispondenza non trovata!"),
                                QStringLiteral("Pattern not found!"));
}
