#pragma once

// Whether the texts of a window fit their boxes: every visible label, button,
// check box, radio button, panel caption, header section and list row of a
// widget tree is measured in its own font; a list's last row shown must not be
// cut by its bottom edge. A text wider or taller than its box is clipped; a
// caption whose text covers another control hides it; a caption far from the
// control it names (a bound label, an edit's label, a label's buddy) names the
// wrong one.

#include <QString>

#include <vector>

class QWidget;

struct TTextFault {
    QString Widget; // the widget's class and object name
    QString Text;
    QString What; // what is wrong, with the sizes
};

// The faults of top and every widget under it that is visible in it.
std::vector<TTextFault> CheckTextsFit(QWidget* top);

// The text as shown: "&&" is one "&", a single "&" marks the mnemonic.
QString ShownText(const QString& text);

// One line per fault: "<shot>: <widget> "<text>": <what>".
QString DescribeTextFault(const QString& shot, const TTextFault& fault);
