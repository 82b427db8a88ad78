#pragma once
// Reads a Mosaic hotlist, a profile file of user menus: every section whose
// "Menu_Type" is set is a top-level menu and becomes a folder named by its
// "Menu_Name"; its items are bookmarks "name,address[,date]" and links
// "MENU,UserMenuN" to the sections of its sub-menus, which become
// sub-folders. A section is read once: a link back to a menu already read
// (its own, an ancestor's) is passed over, so a looping file ends. Menus
// nest as deep as the file has them (an explicit stack, not recursion).

#include "platform/CIniProfile.h"

class IImportSink;

class CMosaicParser {
public:
    static void Parse(const QList<IniSection>& sections, IImportSink& sink);
    // The number of key=value lines, for the progress total.
    static unsigned long CountItems(const QList<IniSection>& sections);
    // Splits an item into name and address: the name before the first
    // comma, the address after it up to the date, which is the last of three
    // or more fields. A name in double quotes (its quotes doubled inside)
    // may hold commas. False for a value without a comma.
    static bool SplitItem(const QString& value, QString& name, QString& address);
    // The name as an item starts with it: in double quotes when it holds a
    // comma, starts with a quote or a blank, or reads as the link marker
    // "MENU"; else as it stands.
    static QString ItemName(const QString& name);
};
