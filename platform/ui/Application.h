#pragma once

// The application object. Exceptions never cross Qt's event loop: notify()
// catches every exception escaping an event handler and hands it to one
// replaceable handler (the program installs its error handler); the silent
// abort (EAbort) is swallowed.

#include <QApplication>

#include <exception>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(std::exception_ptr)>;

    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // An empty handler restores the default, which writes the message to stderr.
    void SetExceptionHandler(TExceptionHandler handler);
    // Passes an exception caught outside the event loop to the same handler.
    void HandleException(std::exception_ptr error);

    static TApplication* Instance();

private:
    TExceptionHandler FHandler;
};
