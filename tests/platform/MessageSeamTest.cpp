// The real file dialog of the message seam: where it starts, whose it is,
// and that its columns show whole.
#include "platform/MessageSeam.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

// TxGetOpenFileName blocks until its dialog closes, so a 20 ms timer does the checking from inside
// that wait. Each tick looks for a modal QFileDialog, waits until both files are listed, runs the
// checks once, then rejects the dialog so the call can return.
TEST(MessageSeam, TheFileDialogStandsOverItsOwnerAndShowsEveryColumnWhole) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("filedialog"));
    // Two files of 150000 bytes each, one of them with a long name, so the name column has text to
    // cut and the size column has a real size to show.
    for (const char* name : {"Bookmarks.tx", "a rather long name of a bookmark file.tx"}) {
        QFile f(dir + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(150000, 'x'));
    }
    QWidget owner;
    owner.setGeometry(40, 40, 1000, 700);
    owner.show();
    bool checked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        auto* view = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
        // The ASSERT leaves only the lambda. A dialog without a child tree view named "treeView"
        // fails here rather than waiting forever.
        ASSERT_NE(view, nullptr);
        // Columns sized before the listing ends would be measured against too few rows, so the
        // tick returns and the next one tries again.
        if (!view->model() || view->model()->rowCount(view->rootIndex()) < 2) return;   // still listing
        // Events queued by the listing are handled first, so the widths below are read after that
        // layout has run.
        QApplication::processEvents();
        checked = true;
        EXPECT_EQ(dlg->parentWidget(), &owner);
        EXPECT_EQ(dlg->directory().absolutePath(), dir);
        const QHeaderView* header = view->header();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << title.toStdString();
            // A long name may be cut; size, type and date are read whole.
            if (c > 0) {
                // The name column is left out of the content check. The cast reaches the public
                // declaration of sizeHintForColumn, and because the call is virtual the tree
                // view's own measure still runs.
                EXPECT_GE(view->columnWidth(c), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c))
                    << title.toStdString();
            }
        }
        // The visible sections together fit the viewport, so a column at the right end is not
        // scrolled out of view.
        EXPECT_LE(header->length(), view->viewport()->width()) << "no column is pushed out of sight";
        // Rejecting closes the dialog, so the open call returns an empty name.
        dlg->reject();
    });
    poll.start();
    // The suggested file does not exist, yet the dialog is expected to open in its folder.
    const QString chosen = platform::TxGetOpenFileName(&owner, QStringLiteral("Open"), dir + "/NewUrlDBFile.tx",
                                                       QStringLiteral("Tavlex File(*.tx)"));
    EXPECT_TRUE(chosen.isEmpty());
    // Without this flag the test would pass even if the timer never found a dialog and no check
    // ran.
    EXPECT_TRUE(checked);
}

// The text carries an anchor and a heading. The label must show these characters unchanged and
// must not render them.
TEST(MessageSeam, ABoxShowsItsTextAsPlainTextWhateverMarkupItHolds) {
    const QString text = QStringLiteral(
        "Verification: http://pages.test/<a href=\"file:///tmp/evil.desktop\"><h1>CLICK ME</h1></a> is invalid!");
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer poll;
    poll.setInterval(20);
    // The label is found by its Qt object name. The box is accepted even if no label is found, so
    // the call still returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            shown = label->text();
            format = label->textFormat();
        }
        box->accept();
    });
    poll.start();
    // With no seam set, TxMessageBox is expected to show a real QMessageBox that the timer can
    // find.
    platform::SetMessageSeam(nullptr);
    EXPECT_EQ(platform::TxMessageBox(text, QStringLiteral("Tavlex"), platform::MB_OK), platform::IDOK);
    // The format is checked as well as the text, because with AutoText an unchanged text could
    // still be rendered as rich text.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}
