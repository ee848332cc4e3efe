#pragma once

// Helpers of the program's frames and forms: static-text colours, title texts,
// label fonts, centring of child controls, frame font scaling and the
// monitor's scale. They touch widgets, so they live with the windows, not with
// the model.

#include "model/CNConfig.h"
#include "platform/gui/Graphics.h"

class QWidget;

// Background and text colour of a static text (its "Color" property when it has one).
void SetWidgetColors(QWidget* widget, TColor background, TColor textColor);
// Background := the highlight colour, text := the highlight-text colour, font
// 1.3 times as high and bold.
void StyleTitleText(QWidget* staticText);
// Only the colours of such a title, as the active style has them: again
// after every change of style, as they are set as plain colours.
void StyleTitleColors(QWidget* staticText);
// The frame and every label it owns take their parent's font.
void SetLabelsParentFont(QWidget* frame);

// Background: the colour of the role; text: black or white, whichever shows.
void SetColorAttribute(QWidget* staticText, TColorAttribute colorAttribute);
// Labels take the frame's font, whose height is scaled by factor (by factor x
// 1.5 when not exact); returns the new height (negative: pixels).
int ScaleFrameFont(QWidget* frame, bool exact, double factor);
// Spreads the panel's child controls over equal columns, centred in each.
void CenterControlsInPanel(QWidget* panel, int margin);
void CenterVisibleControlsInPanel(QWidget* panel, int margin);
// dpi factor = the monitor's pixels per inch / 96, width factor = its width /
// 1920, ratio = width factor / dpi factor.
void GetMonitorScale(QWidget* form, double& dpiFactor, double& widthFactor, double& ratio);
