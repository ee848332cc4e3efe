#include "ui/app/MultiLanguageDefine.h"

#include "model/CNConfig.h"
#include "platform/comp/Components.h"
#include "platform/db/DB.h"
#include "platform/os/Folders.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>

namespace {

struct TTranslatableClass {
    const char* Name;
    void (*Register)(); // null: the class is not part of the program yet
};

// The classes whose properties "TrxDefine.xml" names, as the form translator
// looks them up. A class without a registration is one the translator finds by
// itself, or (the data navigator) one the program does not use.
const TTranslatableClass TranslatableClasses[] = {
    {"TAction", [] { RegisterClass<TAction, QObject>(); }},
    // Every QObject is a component, and the translator knows it so: registering
    // the platform's non-visual TComponent under that name would narrow
    // "TComponent" to that one class and leave every control untranslated.
    {"TComponent", nullptr},
    {"TTabSheet", [] { RegisterClass<TTabSheet, QWidget>(); }},
    {"TLabel", [] { RegisterClass<TLabel, QWidget>(); }},
    {"TActionManager", [] { RegisterClass<TActionManager, QObject>(); }},
    {"TRadioGroup", [] { RegisterClass<TRadioGroup, QWidget>(); }},
    {"TCheckBox", [] { RegisterClass<TCheckBox, QWidget>(); }},
    {"TField", [] { RegisterClass<TField, QObject>(); }},
    {"TListBox", [] { RegisterClass<TListBox, QWidget>(); }},
    {"TMemo", [] { RegisterClass<TMemo, QWidget>(); }},
    {"TComboBox", [] { RegisterClass<TComboBox, QWidget>(); }},
    {"TCheckListBox", [] { RegisterClass<TCheckListBox, QWidget>(); }},
    {"TCategoryButtons", [] { RegisterClass<TCategoryButtons, QWidget>(); }},
    {"TLabeledEdit", [] { RegisterClass<TLabeledEdit, QWidget>(); }},
    {"TTabControl", [] { RegisterClass<TTabControl, QWidget>(); }},
    {"TRichEdit", [] { RegisterClass<TRichEdit, QWidget>(); }},
    {"TListView", [] { RegisterClass<TListView, QWidget>(); }},
    {"TStatusBar", [] { RegisterClass<TStatusBar, QWidget>(); }},
    {"TDBGrid", [] { RegisterClass<TDBGrid, QWidget>(); }},
    {"TDBNavigator", nullptr},
    {"TToggleSwitch", [] { RegisterClass<TToggleSwitch, QWidget>(); }},
};

} // namespace

QString ProgramTrxRepositoryPath() {
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("/../TrxRepository")) +
           QLatin1Char('/');
}

QStringList TranslatableClassNames() {
    QStringList names;
    for (const TTranslatableClass& c : TranslatableClasses)
        names << QString::fromLatin1(c.Name);
    return names;
}

QStringList RegisteredTranslatableClassNames() {
    QStringList names;
    for (const TTranslatableClass& c : TranslatableClasses)
        if (c.Register)
            names << QString::fromLatin1(c.Name);
    return names;
}

void RegisterTranslatableClasses() {
    for (const TTranslatableClass& c : TranslatableClasses)
        if (c.Register)
            c.Register();
}

void InitTranslation(TAppLanguage Language) {
    InitMultiLanguage(ProgramTrxRepositoryPath(), Language, false, mlEnglish);
    RegisterTranslatableClasses();
}

void InitAppLanguage() {
    InitTranslation(CodeToAppLanguage(GetCNConfig()->AppLanguage()));
}
