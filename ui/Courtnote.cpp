// Program entry.

#include "platform/ui/Application.h"
#include "ui/main/CNEntry.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName("Courtnote");
    app.setOrganizationName("Velmar");
    TCourtnoteSession session;
    // The application and the session live on the stack until CourtnoteMain returns the exit code.
    return CourtnoteMain(app, StartupScreenSize(), true, session);
}
