/*
 * Sets the wait cursor only under a QGuiApplication and restores it once; FSet records whether
 * there is an override to undo.
 */
#include "platform/gui/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

THourglass::THourglass() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FSet = true;
}

THourglass::~THourglass() {
    Restore();
}

void THourglass::Restore() {
    if (!FSet)
        return;
    FSet = false;
    QGuiApplication::restoreOverrideCursor();
}
