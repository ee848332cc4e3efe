// Program entry.

#include "platform/ui/Application.h"
#include "ui/FMain.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName("Courtnote");
    app.setOrganizationName("Velmar");

    TfmMain mainForm;
    mainForm.show();
    return app.exec();
}
