#pragma once
// The Help menu: help topics, the tip of the day, the maker's web page, mail
// to the maker, telling friends, and the about box.

#include <QString>
#include <QUrl>

#include <functional>

class CTavlexApp;
class QWidget;

namespace shell {

class CommandTable;

void RegisterHelpCommands(CommandTable& table, CTavlexApp* app);

// The commands' bodies. Help hands the help file to the desktop's opener
// (xdg-open on the PATH); a missing file, a missing opener and an opener that
// finds no viewer for it give the same message (the last one from the event
// loop, once the opener has ended).
void OnHelpFinder(QWidget* owner);
void OnVisitWebSite();
bool OnSendMailToUs();
bool OnTellFriends();
// The help file of the program (it may not exist).
QString HelpFilePath();
// The two mails' texts.
QString SuggestionSubject();
QString SuggestionBody();
QString FriendSubject();
QString FriendBody();

// Opens a file or web address through the desktop; tests may replace it.
void SetDesktopOpener(std::function<bool(const QUrl&)> opener);
bool OpenThroughDesktop(const QUrl& url);

} // namespace shell
