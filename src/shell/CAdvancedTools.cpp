#include "shell/CAdvancedTools.h"

#include "platform/CIEHistoryCleaner.h"
#include "platform/CRegistryHelper.h"
#include "platform/CShellFolders.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "shell/CTavlexApp.h"
#include "uikit/CommandDispatcher.h"
#include "util/CFileDeleter.h"

namespace {
const QString kWarning = QStringLiteral("warning");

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

void CAdvancedTools::ClearIEFavorites() {
    const QString folder = platform::CShellFolders::Get(QStringLiteral("Favorites"));
    if (folder.isEmpty()) {
        Tell(QStringLiteral("There is no Internet Explorer favorites folder on this system."));
        return;
    }
    if (!AskToGoOn(QStringLiteral("All the bookmarks in the IE favorite folder will be deleted, do you want to "
                                  "continue?")))
        return;
    CFileDeleter deleter(folder, QStringLiteral("*.url"));
    deleter.SetRecursive(true);
    deleter.Walk();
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
    if (CTavlexApp* app = CTavlexApp::Instance()) app->EmptyRecentFileList();
}

void CAdvancedTools::ClearRegistryInfo() {
    if (!AskToGoOn(QStringLiteral("All the settings of Tavlex will be deleted, do you want to continue?"))) return;
    platform::CRegistryHelper(platform::HKEY_CURRENT_USER)
        .DeleteTree(QString::fromLatin1(platform::SettingsStore::kRootKey));
}
