// Precompiled for the libraries that may use Qt Gui.
#pragma once

#include "Core.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
