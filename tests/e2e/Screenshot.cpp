// Saves pictures of the whole X screen (the display DISPLAY names) as PNG,
// for the real-input runs to show what each step looked like. One process for
// the whole run: each line read from the standard input names a file to
// write, and the answer "ok" or "failed" follows on the standard output.
//
//   e2e_screenshot < FILE.png lines

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    // The real display, whatever the tests around ask for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString fileName = QString::fromStdString(line);
        const bool saved = screen && screen->grabWindow(0).save(fileName, "PNG");
        std::cout << (saved ? "ok" : "failed") << std::endl;
    }
    return 0;
}
