/*
 * A plain main window: object name, title and 1024 × 768 start size.
 */
#include "ui/FMain.h"

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("fmMain");
    setWindowTitle("Courtnote");
    resize(1024, 768);
}

TfmMain::~TfmMain() = default;
