/*
 * Turns tree nodes and fields into dotted path strings, keeps the case-insensitive list of chosen
 * paths, and picks node icons and editor window sizes without touching any widget.
 */
#include "ui/reports/StructFieldChoice.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

QString StructAliasPath(const QList<TStructNodeStep>& upward) {
    QStringList pieces;
    for (const TStructNodeStep& step : upward) {
        // Steps run from the node upward, so each name is prepended: NestedField "Orders" then
        // Master "Customer" gives "Customer.Orders", while the master alone gives "".
        if (step.Kind == TStructNodeKind::NestedField)
            pieces.prepend(step.Name);
        else if (step.Kind == TStructNodeKind::Master && !pieces.isEmpty())
            pieces.prepend(step.Name);
    }
    return pieces.join(QLatin1Char('.'));
}

QString StructFieldPath(const QString& nodeText, const QString& fieldName) {
    return nodeText + QLatin1Char('.') + fieldName;
}

QString StructChildText(const QString& nodeText, const QString& name) {
    return nodeText + QLatin1Char('.') + name;
}

QString StructReferenceName(const QString& fieldName) {
    // Clamped at zero, so a name shorter than three characters, such as "Id", gives an empty name
    // instead of a negative count.
    return fieldName.left(std::max<qsizetype>(0, fieldName.size() - 3));
}

bool StructListsField(const QString& fieldName) {
    return !fieldName.contains(QLatin1Char('.'));
}

QString StructNodeIcon(TStructNodeKind kind, bool holdsSelector) {
    if (kind == TStructNodeKind::NestedField)
        return QStringLiteral("checkbox-marked-outline");
    if (kind == TStructNodeKind::Detail)
        return QStringLiteral("close");
    return holdsSelector ? QStringLiteral("check") : QStringLiteral("cancel");
}

QStringList StructEditorIcons() {
    return {QStringLiteral("cancel"), QStringLiteral("check"),
            QStringLiteral("checkbox-marked-outline"), QStringLiteral("close")};
}

bool TStructFieldChoice::IsChosen(const QString& path) const {
    return FChosen.contains(path, Qt::CaseInsensitive);
}

void TStructFieldChoice::Tick(const QString& aliasPath, const QString& fieldPath) {
    // The alias goes in before the field, so a fresh tick appends the alias path and then the
    // field path.
    if (!aliasPath.isEmpty() && !IsChosen(aliasPath))
        FChosen.append(aliasPath);
    if (!IsChosen(fieldPath))
        FChosen.append(fieldPath);
}

void TStructFieldChoice::Untick(const QString& fieldPath) {
    // Only the first case-insensitive match is removed, so duplicates in a list passed to the
    // constructor stay.
    for (qsizetype i = 0; i < FChosen.size(); ++i)
        if (FChosen[i].compare(fieldPath, Qt::CaseInsensitive) == 0) {
            FChosen.removeAt(i);
            return;
        }
}

void TStructFieldChoice::SetTicked(const QString& aliasPath, const QString& fieldPath,
                                   bool ticked) {
    if (ticked)
        Tick(aliasPath, fieldPath);
    else
        Untick(fieldPath);
}

QRect StructEditorBounds(const QRect& monitor, double scale) {
    // A 1920 x 1080 area at scale 1.5 gives 1770 x 960.
    return QRect(monitor.left(), monitor.top(), monitor.width() - int(Round(100 * scale)),
                 monitor.height() - int(Round(80 * scale)));
}

int StructPaneWidth(int windowWidth) {
    // Integer division truncates, so a 1000-wide window gives 333 + 2 = 335.
    return windowWidth / 3 + 2;
}
