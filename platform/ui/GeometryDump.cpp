#include "platform/ui/GeometryDump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int IntervalMs = 150;

QString Clean(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.left(200);
}

QString PathOf(const QWidget* widget) {
    QStringList names;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->objectName().isEmpty())
            names.prepend(w->objectName());
    return names.join(QLatin1Char('/'));
}

QString TextOf(const QWidget* widget) {
    // A window that is a label (a tool tip) shows its text, not a title.
    if (widget->isWindow() && !qobject_cast<const QLabel*>(widget))
        return widget->windowTitle();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

QString Line(const QString& kind, const QString& path, const char* className, QRect rect,
             const QString& text) {
    return kind + QLatin1Char('\t') + Clean(path) + QLatin1Char('\t') + QLatin1String(className) +
           QLatin1Char('\t') + QString::number(rect.x()) + QLatin1Char('\t') +
           QString::number(rect.y()) + QLatin1Char('\t') + QString::number(rect.width()) +
           QLatin1Char('\t') + QString::number(rect.height()) + QLatin1Char('\t') + Clean(text) +
           QLatin1Char('\n');
}

QRect ScreenRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void AddActions(QString& out, const QWidget* menu, const QString& path) {
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QRect rect;
        if (const auto* bar = qobject_cast<const QMenuBar*>(menu))
            rect = bar->actionGeometry(action);
        else if (const auto* popup = qobject_cast<const QMenu*>(menu))
            rect = popup->actionGeometry(action);
        if (rect.isEmpty())
            continue;
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        out += Line(QStringLiteral("action"), path + QLatin1Char('/') + text, "QAction",
                    QRect(menu->mapToGlobal(rect.topLeft()), rect.size()),
                    action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
}

class TGeometryDump : public QObject {
public:
    TGeometryDump(QObject* parent, QString fileName)
        : QObject(parent), FFileName(std::move(fileName)) {
        auto* timer = new QTimer(this);
        timer->setInterval(IntervalMs);
        connect(timer, &QTimer::timeout, this, [this] { Write(); });
        timer->start();
    }

private:
    QString FFileName;
    QString FLast;

    void Write() {
        const QString text = GeometryDumpText();
        if (text == FLast)
            return;
        // Beside and renamed: the reader sees the old or the new, never half.
        const QString part = FFileName + QStringLiteral(".part");
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(text.toUtf8());
        file.close();
        QFile::remove(FFileName);
        if (QFile::rename(part, FFileName))
            FLast = text;
    }
};

} // namespace

QString GeometryDumpText() {
    QString out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        out += Line(QStringLiteral("window"), PathOf(window), window->metaObject()->className(),
                    window->frameGeometry(), TextOf(window));
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible() || (widget != window && widget->window() != window))
                continue;
            const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr;
            if (widget != window && (widget->objectName().isEmpty() && !button))
                continue;
            if (widget != window)
                out += Line(QStringLiteral("widget"), PathOf(widget),
                            widget->metaObject()->className(), ScreenRect(widget), TextOf(widget));
            if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget))
                AddActions(out, widget, PathOf(widget));
        }
    }
    return out;
}

void StartGeometryDump() {
    const QString fileName = qEnvironmentVariable("COURTNOTE_GEOMETRY_FILE");
    if (fileName.isEmpty() || !QCoreApplication::instance())
        return;
    new TGeometryDump(QCoreApplication::instance(), fileName);
}
