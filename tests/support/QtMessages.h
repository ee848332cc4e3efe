#pragma once

// Collects what Qt reports (warnings and the like) while it lives, and puts
// the handler before it back at its end.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TQtMessages {
public:
    TQtMessages() : FPrevious(qInstallMessageHandler(&Collect)) { Texts().clear(); }
    ~TQtMessages() { qInstallMessageHandler(FPrevious); }
    TQtMessages(const TQtMessages&) = delete;
    TQtMessages& operator=(const TQtMessages&) = delete;
    static QStringList& Texts() {
        static QStringList texts;
        return texts;
    }

private:
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
        Texts() << text;
    }
    QtMessageHandler FPrevious;
};
