/*
 * Carries out the clear commands of the advanced tools. The favorites, history and settings
 * commands ask before they delete, and every message is parented to the main window. Nothing more
 * happens when the answer is no or the thing to clear is missing. Favorites are cleared by
 * deleting *.url files below the favorites folder, recursively, on work run beside the window. The
 * history goes to a history cleaner, the recent-file list is removed entry by entry from the
 * settings and from the running app, and the settings are removed as one whole tree.
 */
#include "shell/CAdvancedTools.h"

#include "platform/CIEHistoryCleaner.h"
#include "platform/CRegistryHelper.h"
#include "platform/CShellFolders.h"
#include "platform/CWorkRunner.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "shell/CTavlexApp.h"
#include "uikit/CommandDispatcher.h"
#include "util/CFileDeleter.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kWarning = QStringLiteral("warning");

// True only when the user answers Yes; every other outcome of the box counts as no.
bool AskToGoOn(const QString& question) {
    return platform::TxMessageBox(question, kWarning, platform::MB_YESNO | platform::MB_ICONQUESTION,
                                  uikit::GetMainWnd()) == platform::IDYES;
}

void Tell(const QString& text) {
    platform::TxMessageBox(text, QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONINFORMATION,
                           uikit::GetMainWnd());
}
} // namespace

CAdvancedTools::~CAdvancedTools() = default;

namespace {
// A favorites folder that may be cleared: a full path, and neither the whole
// system nor the home folder itself (a value such as "~" or "." would be
// taken from wherever the program runs).
bool IsClearableFavoritesFolder(const QString& folder) {
    // Relative paths are refused before anything is resolved against the working folder. Example:
    // "/home/u/" cleans to "/home/u"; if that is the home folder it is refused. The canonical
    // check also catches links that resolve to / or to home. A folder that does not exist has an
    // empty canonical path and is let through.
    if (QDir::isRelativePath(folder)) return false;
    const QString clean = QDir::cleanPath(folder);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (clean == QLatin1String("/") || clean == home) return false;
    const QString real = QFileInfo(clean).canonicalFilePath();
    return real.isEmpty() || (real != QLatin1String("/") && real != QFileInfo(home).canonicalFilePath());
}
} // namespace

void CAdvancedTools::ClearIEFavorites() {
    const QString folder = platform::CShellFolders::Get(QStringLiteral("Favorites"));
    if (folder.isEmpty()) {
        Tell(QStringLiteral("There is no Internet Explorer favorites folder on this system."));
        return;
    }
    if (!IsClearableFavoritesFolder(folder)) {
        platform::TxMessageBox(QStringLiteral("The favorite folder \"%1\" is not cleared: it must be the full path of "
                                              "a folder of its own, not / or your home folder itself. Nothing was "
                                              "deleted.")
                                   .arg(folder),
                               kWarning, platform::MB_OK | platform::MB_ICONWARNING, uikit::GetMainWnd());
        return;
    }
    const QString clean = QDir::cleanPath(folder);
    if (!AskToGoOn(QStringLiteral("All the bookmarks in the IE favorite folder will be deleted, do you want to "
                                  "continue?\n\n%1")
                       .arg(clean)))
        return;
    // Only files matching *.url are deleted, in the folder and all its sub-folders; any other
    // files are left in place.
    CFileDeleter deleter(clean, QStringLiteral("*.url"));
    deleter.SetRecursive(true);
    // A folder of many files is walked beside the window, which keeps drawing.
    RunBeside([&] { deleter.Walk(); }, LetWindowDraw);
    // Failures are counted during the walk and reported only afterwards; the files already deleted
    // stay deleted.
    if (deleter.GetFailedCount() > 0)
        platform::TxMessageBox(QStringLiteral("%1 bookmark files of the favorite folder could not be deleted.")
                                   .arg(deleter.GetFailedCount()),
                               kWarning, platform::MB_OK | platform::MB_ICONWARNING, uikit::GetMainWnd());
}

void CAdvancedTools::ClearIEHistory() {
    // The folder only tells that a history exists.
    if (platform::CShellFolders::Get(QStringLiteral("History")).isEmpty()) {
        Tell(QStringLiteral("There is no Internet Explorer history on this system."));
        return;
    }
    if (!AskToGoOn(QStringLiteral("All items in IE History will be deleted, do you want to continue?"))) return;
    CIEHistoryCleaner cleaner;
    if (!cleaner.ClearHistory()) Tell(QStringLiteral("The Internet Explorer history could not be cleared."));
}

void CAdvancedTools::ClearRecentFiles() {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const QString section = QStringLiteral("Recent File List");
    for (const QString& name : store.Entries(section)) store.DeleteValue(section, name);
    // The running app's own list is emptied as well, so the in-memory list and the stored one
    // agree; with no app instance, only the stored entries go.
    if (CTavlexApp* app = CTavlexApp::Instance()) app->EmptyRecentFileList();
}

void CAdvancedTools::ClearRegistryInfo() {
    // Deletes the whole tree under the program's settings root for the current user, so every
    // section goes at once, the maker addresses and the recent-file list included.
    if (!AskToGoOn(QStringLiteral("All the settings of Tavlex will be deleted, do you want to continue?"))) return;
    platform::CRegistryHelper(platform::HKEY_CURRENT_USER)
        .DeleteTree(QString::fromLatin1(platform::SettingsStore::kRootKey));
}
