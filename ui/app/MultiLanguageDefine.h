#pragma once

// The program's language, set up first at start-up because every form
// translates itself while it is created: the language of the settings, the
// translation repository beside the program folder, and the component classes
// the form translator finds by name.

#include "foundation/QVMultiLanguage.h"

#include <QString>
#include <QStringList>

// "AppLanguage" of the selected country's section (default "ENG"), then
// InitTranslation. A code outside the six raises EMultiLanguageException.
// This first use creates the settings objects.
void InitAppLanguage();
// Starts the translation engine on "<root>/TrxRepository" (the folder beside
// the program's own) for the language, English being the design language and
// update mode off, and registers the translatable component classes.
void InitTranslation(TAppLanguage Language);

// Registers the translatable component classes with the class registry.
void RegisterTranslatableClasses();

// The repository folder the program uses, with a trailing "/".
QString ProgramTrxRepositoryPath();
// The designed names of the translatable component classes, in registration order.
QStringList TranslatableClassNames();
// Those of them registered with the class registry ("TComponent" is every
// QObject and needs none; the data grid and its navigator do not exist yet).
QStringList RegisteredTranslatableClassNames();
