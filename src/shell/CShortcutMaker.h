#pragma once
// Shortcuts to the program, as desktop entries: on the desktop and in the
// desktop's application menu. A Quick Launch bar has no counterpart here.

#include <QString>

class CShortcutMaker {
public:
    virtual ~CShortcutMaker();

    bool CreateDesktopShortcut();
    bool CreateStartMenuShortcut();
    bool CreateQuickLaunchShortcut();

    static constexpr const char* kDescription = "Tavlex(Tavlex1.0) shortcut!";

private:
    bool CreateIn(const QString& shellFolder, const QString& subPath);
};
