#pragma once

// One screenshot: a name (the PNG's file name without extension) and how to
// build the widget it shows.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

struct TShot {
    QString Name;
    std::function<std::unique_ptr<QWidget>()> Make;
};
