// Program entry.

#include "platform/ui/Application.h"
#include "ui/FMain.h"
#include "ui/app/CNStartup.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName("Courtnote");
    app.setOrganizationName("Velmar");
    StartCourtnote();

    TfmMain mainForm;
    mainForm.show();
    return app.exec();
}
