// Saves a picture of the whole X screen (the display DISPLAY names) as PNG,
// for the real-input runs to show what each step looked like.
//
//   e2e_screenshot FILE.png

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv) {
    // The real display, whatever the tests around ask for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: e2e_screenshot FILE.png\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(args[1], "PNG")) {
        QTextStream(stderr) << "e2e_screenshot: cannot write " << args[1] << '\n';
        return 1;
    }
    return 0;
}
