#pragma once

// The main window of the program.

#include <QMainWindow>

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;
};
