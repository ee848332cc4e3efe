// Precompiled for the libraries that may use Qt Widgets.
#pragma once

#include "Gui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
