/*
 * Escapes texts that widgets would otherwise read as markup.
 */
#include "platform/ui/PlainText.h"

#include <QTextDocument>

QString PlainCaption(const QString& text) {
    QString caption = text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
