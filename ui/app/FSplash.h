#pragma once

// The splash window shown while the program starts. Showing it reads the
// program's version numbers, which the main window's caption and the About
// dialog show afterwards, so it exists before the main window. It closes at
// the first tick of its timer (enabled when the main window is about to show)
// or when a picture is clicked, and frees itself.

#include "ui/app/FBase.h"

#include <functional>

class TQVXImage;
class TQVXPanel;
class TLabel;
class TTimer;

struct TProgramVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// The program's version numbers: all 0 until the splash window was shown.
TProgramVersion ProgramVersion();

// Where the splash reads the numbers from: the program file's version unless
// another reader is installed (tests). Returns the previous reader; an empty
// one restores the program file's. Installing also forgets the numbers read.
using TVersionReader = std::function<TProgramVersion()>;
TVersionReader SetVersionReader(TVersionReader reader);

class TfmSplash : public TfmBase {
    Q_OBJECT
public:
    explicit TfmSplash(QWidget* owner = nullptr);
    ~TfmSplash() override;

    TQVXPanel* paTop;
    TQVXImage* QVXImage1; // the header picture
    TQVXImage* QVXImage2; // the main picture
    TLabel* lbTitle;
    TTimer* Timer;

protected:
    void FormShow(QObject* sender) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimerTimer();
};
