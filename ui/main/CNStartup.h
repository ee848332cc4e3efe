#pragma once

// The program's start: the work each library does before the first window, in
// one stated order, made by the program's main and by the tests' shared main
// (never by static initialisers, whose order between libraries is nobody's).
//
//   1. platform  every icon name the program uses present (debug builds), the
//                real dialogs behind the dialog service, the beep, the action
//                updates when the event queue empties, the system's printer
//                behind the printer hook, what offices and formatters of a
//                Courtnote that died left in the temporary folders removed
//   2. controls  the theme table, built under the style services as they are
//   3. model     the sixteen model classes, the icon lists' colour rule, the
//                desktop's PDF viewer (unless a module registered one first),
//                flat bevels on, the exception handler object, the office
//                document producers' classes
//   4. windows   no progress hook, the program's About form, the shot-map
//                dialog as the model's shot locator, the structure editor as
//                the prints' field chooser, the office prints' data module
//                among the start-up data modules
//
// Every process-wide singleton and hook is listed in CNStartup.cpp, with what
// puts it back.

// Runs the start once; later calls do nothing.
void StartCourtnote();

// Puts every process-wide singleton and hook back as the start left it, for
// tests that changed them.
void ResetCourtnoteForTests();
