#include "shell/CFrameServices.h"

#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "views/CTavlexView.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using shell::CFrameServices;
using shell::CMainFrame;

TEST(FrameServices, TheListJoinsTheFrameWithItsCommandsAndMenu) {
    CMainFrame frame;
    frame.FrameHooks().trayAvailable = [] { return false; };
    CTavlexView* list = CFrameServices::Install(&frame);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame.Pane(CMainFrame::SlotList), list);
    EXPECT_EQ(&FrameServices(), CFrameServices::Instance());

    shell::CommandTable& t = frame.Commands();
    for (int id : {32898, 57642, 32801, 32796, 32813, 32815, 32816, 32817, 32818, 32819, 57607, 57609})
        EXPECT_TRUE(t.HasHandler(id)) << id;
    EXPECT_TRUE(t.Execute(32898));
    EXPECT_EQ(list->GetViewMode(), 0);
    EXPECT_FALSE(t.IsEnabled(32813));   // Customize Columns only in details
    list->SetViewMode(3);
    EXPECT_TRUE(t.IsEnabled(32813));

    // The list's caption and status reach the frame.
    list->SetCaptionText(QStringLiteral("file\\folder"));
    EXPECT_EQ(frame.CaptionText(), QStringLiteral("file\\folder"));
    frame.SetStatusMode(CMainFrame::ModeLoading, false);
    EXPECT_EQ(FrameServices().GetStatusMode(), IFrameServices::StatusProgress);

    std::unique_ptr<QMenu> menu(CFrameServices::BuildContextMenu(t, CTavlexView::IDR_URL_LIST_MENU, nullptr));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    ASSERT_EQ(texts.size(), 17);
    EXPECT_EQ(texts[2], QStringLiteral("Re&name"));
    EXPECT_EQ(texts[3], QStringLiteral("-"));
    EXPECT_EQ(menu->actions()[9], t.Action(57642));
    EXPECT_EQ(CFrameServices::BuildContextMenu(t, 999, nullptr), nullptr);
}
