#pragma once

// The library's menus: the main menu, the menu item that names the object
// class it stands for, and the pop-up menu of recently opened files.

#include "platform/ui/Menus.h"

#include <QString>
#include <QStringList>

#include <functional>

class TQVXMainMenu : public TMainMenu {
    Q_OBJECT

public:
    explicit TQVXMainMenu(QWidget* owner = nullptr);
};

class TQVXMenuItem : public TMenuItem {
    Q_OBJECT
    Q_PROPERTY(QString ObjectClassName READ ObjectClassName WRITE SetObjectClassName)

public:
    explicit TQVXMenuItem(QObject* owner = nullptr);

    QString ObjectClassName() const { return FObjectClassName; }
    void SetObjectClassName(const QString& value) { FObjectClassName = value; }

private:
    QString FObjectClassName;
};

// The caption a recent file gets in the menu: the name itself up to 110
// characters, else its first 3 characters, "..." and its last 107; an "&" is
// doubled so that it shows instead of marking an accelerator.
QString HistoryItemCaption(const QString& fileName);

// A pop-up menu that lists recently opened files, newest first, one item per
// file up to MaxHistoryfiles. Each item's hint is the full name; clicking it
// hands the name to OnHistoryItemClick.
class TQVXPopupMenu : public TPopupMenu {
    Q_OBJECT
    Q_PROPERTY(QStringList Historyfiles READ Historyfiles WRITE SetHistoryfiles)
    Q_PROPERTY(int MaxHistoryfiles READ MaxHistoryfiles WRITE SetMaxHistoryfiles)

public:
    explicit TQVXPopupMenu(QWidget* owner = nullptr);

    const QStringList& Historyfiles() const { return FHistoryfiles; }
    // Takes a copy of the list and makes the items again.
    void SetHistoryfiles(const QStringList& value);
    int MaxHistoryfiles() const { return FMaxHistoryfiles; }
    void SetMaxHistoryfiles(int value);

    // The item clicked and the file it stands for.
    std::function<void(TMenuItem* sender, const QString& fileName)> OnHistoryItemClick;
    // After each item is made (to give it a picture, say).
    std::function<void(TQVXPopupMenu* sender, TMenuItem* menuItem)> OnMenuItemCreate;

private:
    QStringList FHistoryfiles;
    int FMaxHistoryfiles = 10;
    void RebuildItems();
};
