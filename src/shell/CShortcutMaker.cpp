/*
 * Creates a link to the running module in a named shell folder. Each public method picks the
 * folder, plus a subpath for Quick Launch, and passes it to CreateIn. CreateIn builds the link
 * path, calls AddDesktopShortcut, and shows a warning on failure.
 */
#include "shell/CShortcutMaker.h"

#include "platform/CShellFolders.h"
#include "platform/MessageSeam.h"
#include "uikit/CommandDispatcher.h"
#include "util/DesktopShortcut.h"
#include "util/PathUtil.h"

CShortcutMaker::~CShortcutMaker() = default;

bool CShortcutMaker::CreateDesktopShortcut() { return CreateIn(QStringLiteral("Desktop"), QString()); }

bool CShortcutMaker::CreateStartMenuShortcut() { return CreateIn(QStringLiteral("Start Menu"), QString()); }

bool CShortcutMaker::CreateQuickLaunchShortcut() {
    // AppData is checked first so an informative message is shown. CreateIn would otherwise fail
    // silently on an empty folder.
    const QString appData = platform::CShellFolders::Get(QStringLiteral("AppData"));
    if (appData.isEmpty()) {
        platform::TxMessageBox(QStringLiteral("There is no Quick Launch bar on this system."),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONINFORMATION,
                               uikit::GetMainWnd());
        return false;
    }
    return CreateIn(QStringLiteral("AppData"), QStringLiteral("/Microsoft/Internet Explorer/Quick Launch"));
}

bool CShortcutMaker::CreateIn(const QString& shellFolder, const QString& subPath) {
    const QString folder = platform::CShellFolders::Get(shellFolder);
    // An unknown folder gives false with no message.
    if (folder.isEmpty()) return false;
    // Example: folder F and subpath S give "F" + "S" + "/Tavlex.lnk". For the desktop, S is empty.
    const QString link = folder + subPath + QStringLiteral("/Tavlex.lnk");
    // Only S_OK counts as success. The message shows DesktopEntryPath(link) rather than the raw
    // link.
    if (AddDesktopShortcut(GetModulePath(), link, QString::fromLatin1(kDescription)) == S_OK) return true;
    platform::TxMessageBox(QStringLiteral("Failed to create the shortcut %1.").arg(DesktopEntryPath(link)),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, uikit::GetMainWnd());
    return false;
}
