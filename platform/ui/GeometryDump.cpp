/*
 * Writes the program's visible layout as tab-separated lines: each shown top-level window, then
 * its named widgets and buttons, with menu items and chart series listed under their owners.
 * TGeometryDump keeps a file in step with this text. A timer tick rewrites the file only when the
 * text changed. A request number read from the file with ".request" added is handed to Sync, and
 * the next time the event loop is about to block, the file is written with that number as the
 * answer.
 */
#include "platform/ui/GeometryDump.h"

#include "platform/ui/WinXCtrls.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <QXYSeries>

namespace {

// Poll period. Each tick rereads the request file and rewrites the dump if the text changed, so a
// layout change reaches the file within about this time even when no request is made.
constexpr int IntervalMs = 150;

// Tabs and line breaks become blanks so a value can never split a line or a column. The result is
// cut to longest characters, 200 unless the caller passes more.
QString Clean(QString text, qsizetype longest = 200) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.left(longest);
}

// Walks up the parents, up to and including the first window, and keeps only the named levels. For
// example, fmMain > unnamed layout > pnlTop > btnOk gives "fmMain/pnlTop/btnOk". Stopping at the
// window keeps a window with a parent from taking its parent's names.
QString PathOf(const QWidget* widget) {
    QStringList names;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->objectName().isEmpty())
            names.prepend(w->objectName());
    return names.join(QLatin1Char('/'));
}

// The checks run in order and the first match wins, so a widget of several of these classes is
// reported by the earliest one.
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
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget))
        return QString::number(slider->value());
    if (const auto* chart = qobject_cast<const QChartView*>(widget))
        return chart->chart() ? chart->chart()->title() : QString();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
        return view->currentIndex().data().toString();
    return QString();
}

// What a driver checks besides the place: enabled or not, a ticked button, the
// focus, the pixel size of the font.
QString StateOf(const QWidget* widget) {
    QString state = widget->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
    state += QStringLiteral(",px=") + QString::number(QFontInfo(widget->font()).pixelSize());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && button->isCheckable() && button->isChecked())
        state += QStringLiteral(",checked");
    if (widget->hasFocus())
        state += QStringLiteral(",focus");
    // A side pane: open or not, and whether it is still sliding.
    if (const auto* pane = qobject_cast<const TSplitView*>(widget)) {
        state += pane->Opened() ? QStringLiteral(",opened") : QStringLiteral(",closed");
        if (pane->IsAnimating())
            state += QStringLiteral(",sliding");
    }
    return state;
}

// Field order is fixed: kind, path, class, x, y, w, h, text, state. Only path and text pass
// through Clean, so kind, class and state must not contain tabs or line breaks themselves.
QString Line(const QString& kind, const QString& path, const char* className, QRect rect,
             const QString& text, const QString& state, qsizetype longest = 200) {
    return kind + QLatin1Char('\t') + Clean(path) + QLatin1Char('\t') + QLatin1String(className) +
           QLatin1Char('\t') + QString::number(rect.x()) + QLatin1Char('\t') +
           QString::number(rect.y()) + QLatin1Char('\t') + QString::number(rect.width()) +
           QLatin1Char('\t') + QString::number(rect.height()) + QLatin1Char('\t') +
           Clean(text, longest) + QLatin1Char('\t') + state + QLatin1Char('\n');
}

// The widget's client area in screen pixels. Window lines use frameGeometry instead.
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
        // A default rectangle (the widget is neither a menu bar nor a menu) or an action not laid
        // out is empty, so it gets no line.
        if (rect.isEmpty())
            continue;
        QString text = action->text();
        // Removes the mnemonic marker so the path reads as shown: "&File" becomes "File", and "&&"
        // loses both characters.
        text.remove(QLatin1Char('&'));
        const QString state =
            action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
        // The state string also fills the text field. The action's rectangle is relative to the
        // menu and is mapped to the screen through it.
        out += Line(QStringLiteral("action"), path + QLatin1Char('/') + text, "QAction",
                    QRect(menu->mapToGlobal(rect.topLeft()), rect.size()), state, state);
    }
}

// The data a chart draws, a line per series (a bar set for bars) as compact
// JSON, so that a driver compares the numbers shown with those of the game.
constexpr qsizetype LongestSeries = 20000;

// Writes one line per XY series and one per bar set; other series kinds get none. Every line
// carries the chart view's rectangle. The JSON may run to LongestSeries characters and is cut
// there, after which it no longer parses.
void AddSeries(QString& out, const QChartView* view, const QString& path) {
    const QChart* chart = view->chart();
    if (!chart)
        return;
    const QRect rect = ScreenRect(view);
    for (QAbstractSeries* series : chart->series()) {
        const QString visible =
            series->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden");
        if (auto* xy = qobject_cast<QXYSeries*>(series)) {
            QJsonArray points;
            for (const QPointF& point : xy->points())
                points.append(QJsonArray{point.x(), point.y()});
            const QJsonObject data{{"name", xy->name()}, {"points", points}};
            out += Line(QStringLiteral("series"), path + QLatin1Char('/') + xy->name(),
                        series->metaObject()->className(), rect,
                        QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)),
                        visible, LongestSeries);
        } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            QJsonArray categories;
            // Categories from every attached category axis are appended in axis order.
            for (QAbstractAxis* axis : bars->attachedAxes())
                if (auto* names = qobject_cast<QBarCategoryAxis*>(axis))
                    for (const QString& name : names->categories())
                        categories.append(name);
            for (const QBarSet* set : bars->barSets()) {
                QJsonArray values;
                for (int i = 0; i < set->count(); ++i)
                    values.append(set->at(i));
                const QJsonObject data{
                    {"name", set->label()}, {"categories", categories}, {"values", values}};
                out += Line(QStringLiteral("series"), path + QLatin1Char('/') + set->label(),
                            series->metaObject()->className(), rect,
                            QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)),
                            visible, LongestSeries);
            }
        }
    }
}

// A child of its parent, so it is destroyed with it. Its timer and watcher are its children, so
// they stop together with it.
class TGeometryDump : public QObject {
public:
    TGeometryDump(QObject* parent, QString fileName)
        : QObject(parent), FFileName(std::move(fileName)),
          FRequestName(FFileName + QStringLiteral(".request")) {
        auto* timer = new QTimer(this);
        timer->setInterval(IntervalMs);
        connect(timer, &QTimer::timeout, this, [this] {
            ReadRequest();
            Write(false);
        });
        timer->start();
        // A request is seen as soon as it is written, not at the next tick.
        auto* watcher = new QFileSystemWatcher(this);
        watcher->addPath(QFileInfo(FFileName).absolutePath());
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] { ReadRequest(); });
        // aboutToBlock fires when the loop has nothing left to handle, so a synced request is
        // answered only after the events it let in have run. FAnswered advances before Write so
        // that the header carries it.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (FSynced > FAnswered) {
                    FAnswered = FSynced;
                    Write(true);
                }
            });
        ReadRequest();
    }

private:
    QString FFileName;
    QString FRequestName;
    QString FLast;
    qint64 FSerial = 0;
    // These counters only grow, and FAnswered <= FSynced <= FRequested holds.
    qint64 FRequested = 0;
    qint64 FSynced = 0;
    qint64 FAnswered = 0;

    void ReadRequest() {
        QFile file(FRequestName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        bool ok = false;
        // At most 32 bytes are read. A value that is unreadable, not a number, or not above the
        // last one is ignored, so writing 5 again after 5 does nothing.
        const qint64 request = file.read(32).trimmed().toLongLong(&ok);
        if (!ok || request <= FRequested)
            return;
        FRequested = request;
        // Outside the handler that saw it: the input taken in below may run a
        // modal loop, which then answers later requests itself.
        QTimer::singleShot(0, this, [this, request] { Sync(request); });
    }

    // The window system's events sent before the request are taken in and
    // handled; the answer goes out once the queue is empty (after the actions'
    // update pass, which runs then too).
    void Sync(qint64 request) {
        if (request <= FSynced)
            return;
        QGuiApplication::sync();
        // A nested loop run by sync() may already have synced a later request; max keeps FSynced
        // from going back.
        FSynced = std::max(FSynced, request);
    }

    void Write(bool answer) {
        const QString text = GeometryDumpText();
        // On a tick an unchanged text is skipped, but an answer always writes, so the header shows
        // the new answered number even when the layout is the same.
        if (text == FLast && !answer)
            return;
        // Beside and renamed over it: the reader sees the old or the new, never half.
        QSaveFile file(FFileName);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The serial and FLast advance only when the commit succeeds. For example, the fourth
        // write, answering request 7, begins "serial\t4\t7".
        const qint64 serial = FSerial + 1;
        file.write(QStringLiteral("serial\t%1\t%2\n").arg(serial).arg(FAnswered).toUtf8());
        file.write(text.toUtf8());
        if (file.commit()) {
            FLast = text;
            FSerial = serial;
        }
    }
};

} // namespace

QString GeometryDumpText() {
    QString out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        out += Line(QStringLiteral("window"), PathOf(window), window->metaObject()->className(),
                    window->frameGeometry(), TextOf(window), StateOf(window));
        // findChildren also returns widgets of child windows. These are skipped here because each
        // such window has its own top-level entry.
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible() || (widget != window && widget->window() != window))
                continue;
            const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr;
            // Apart from the window itself, only named widgets and buttons get a line. An unnamed
            // button's path is the names above it.
            if (widget != window && (widget->objectName().isEmpty() && !button))
                continue;
            if (widget != window)
                out += Line(QStringLiteral("widget"), PathOf(widget),
                            widget->metaObject()->className(), ScreenRect(widget), TextOf(widget),
                            StateOf(widget));
            // The window itself passes here too, so a menu shown as its own window still lists its
            // items.
            if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget))
                AddActions(out, widget, PathOf(widget));
            if (const auto* chart = qobject_cast<const QChartView*>(widget))
                AddSeries(out, chart, PathOf(widget));
        }
    }
    return out;
}

QObject* StartGeometryDump(const QString& fileName, QObject* parent) {
    return new TGeometryDump(parent, fileName);
}

void StartGeometryDump() {
    const QString fileName = qEnvironmentVariable("COURTNOTE_GEOMETRY_FILE");
    // Without the variable or an application object there is no dump. Otherwise the dump is
    // parented to the application and lives as long as it does.
    if (fileName.isEmpty() || !QCoreApplication::instance())
        return;
    StartGeometryDump(fileName, QCoreApplication::instance());
}
