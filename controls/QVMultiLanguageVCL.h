#pragma once

// The widget-aware half of form translation: reading and writing the kinds of
// property that "TrxDefine.xml" names, on our Qt controls.
//
//   0  a text property                 6  the items of the menu bar of an action manager
//   1  a string list                   8  the items of a button group
//   2  a label object (its caption)    9  the categories of category buttons
//   3  list-view columns              10  the "on" and "off" captions of a toggle switch
//   4  status-bar panels
//   5  data-grid column titles
//
// Lists travel as lines, each followed by CR LF. A control that publishes the
// property itself (a QStringList Q_PROPERTY, or for kind 0 a QString one) is
// read and written through it; otherwise one table, keyed by the designed
// class names, says which Qt form holds the captions (list widget items, tab
// texts, header sections, menu-bar actions, ...).

#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"

class TCDSTranslatorVCL : public TCDSTranslator {
    Q_OBJECT
public:
    explicit TCDSTranslatorVCL(QObject* AOwner = nullptr);
    TCDSTranslatorVCL(QObject* AOwner, TAppLanguage Language, const QString& FileName);
    static TCDSTranslatorVCL* CreateCDSTranslator(QObject* AOwner, TAppLanguage Language,
                                                  const QString& FileName);

    bool ReadComponentProperty(QObject* Component, const QString& PropertyName, int Kind,
                               QString& Value) override;
    void WriteComponentProperty(QObject* Component, const QString& PropertyName, int Kind,
                                const QString& Value) override;
};

// The translator the form and frame bases create, owned by the form or frame.
class TFormTranslatorVCL : public TFormTranslator {
    Q_OBJECT
public:
    explicit TFormTranslatorVCL(QObject* AOwner);

protected:
    TCDSTranslator* CreateTranslator(const QString& FileName, TAppLanguage Language) override;
};
