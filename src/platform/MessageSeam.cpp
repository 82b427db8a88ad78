/*
 * Routes message boxes and file choosers through one replaceable seam: an atomic pointer that
 * falls back to the real implementation built on QMessageBox and QFileDialog. The real seam maps
 * Windows-style style bits to an icon, buttons and a default button, and maps the pressed button
 * back to an ID answer. Posted boxes travel through the application's event queue and are shown
 * one at a time by PostedBoxQueue, whose loop drains boxes added while an earlier one is modal.
 * The Tx shorthands build a request and return the first chosen path, or a null string.
 */
#include "platform/MessageSeam.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include <atomic>
#include <deque>

namespace platform {

namespace {

// The window a question stands over when its caller named none: the dialog
// in front, else the active window, else the program's main window. A box
// without an owner is placed by the window manager, away from what it is about.
QWidget* MessageOwner(QWidget* parent) {
    if (parent) return parent;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

class RealMessageSeam : public IMessageSeam {
public:
    int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) override {
        // No widget can be shown without a QApplication: an OK-only box answers IDOK and every
        // other kind answers IDCANCEL, as if refused.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        QMessageBox box(MessageOwner(parent));
        // An empty caption gets a fixed default title.
        box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Tavlex") : caption);
        // Names, addresses and titles come from any file: never markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        // Icon bits other than the four known values leave the box without an icon.
        switch (type & MB_ICONMASK) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton b; int id; };
        std::vector<B> buttons;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
        case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        // Any other type value, MB_OK included, gets a single OK button.
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons all;
        for (auto& b : buttons) all |= b.b;
        box.setStandardButtons(all);
        // MB_DEFBUTTON2 picks the second button only when there is one: MB_YESNO makes No the
        // default, while MB_OK ignores it and keeps OK.
        const size_t def = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[def].b);
        // exec returns the StandardButton value of the pressed button, which the loop below maps
        // back to its ID.
        const int r = box.exec();
        for (auto& b : buttons)
            if (r == b.b) return b.id;
        // Closed by Escape or the window's close button.
        for (auto& b : buttons)
            if (b.id == IDCANCEL || b.id == IDNO) return b.id;
        // MB_ABORTRETRYIGNORE has neither Cancel nor No, so closing it answers IDABORT, its first
        // button.
        return buttons.front().id;
    }

    QStringList ChooseFiles(QWidget* owner, const FileDialogRequest& r) override {
        QFileDialog dlg(MessageOwner(owner), r.caption, r.directory, r.filter);
        switch (r.kind) {
        case FileDialogRequest::Open: dlg.setFileMode(QFileDialog::ExistingFile); break;
        case FileDialogRequest::OpenMany: dlg.setFileMode(QFileDialog::ExistingFiles); break;
        case FileDialogRequest::Save:
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            // An empty suffix is left unset, so the dialog's own setting stays in place.
            if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
            break;
        case FileDialogRequest::Folder:
            dlg.setFileMode(QFileDialog::Directory);
            dlg.setOption(QFileDialog::ShowDirsOnly);
            break;
        }
        FitFileDialog(dlg);
        // A cancel or close returns an empty list, which the Tx shorthands turn into a null
        // string.
        if (dlg.exec() != QDialog::Accepted) return {};
        return dlg.selectedFiles();
    }

private:
    // Room for a file's name, size, type and date: the toolkit's own dialog
    // opens small and cuts the columns after the name.
    static void FitFileDialog(QFileDialog& dlg) {
        QSize size = dlg.sizeHint().expandedTo(QSize(kFileDialogWidth, kFileDialogHeight));
        const QScreen* screen = dlg.parentWidget() ? dlg.parentWidget()->screen() : QGuiApplication::primaryScreen();
        // The size is capped at 90% of the screen's free area: on a 900x500 area, 860x520 becomes
        // 810x450.
        if (screen) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        dlg.resize(size);
        // The tree view is looked up by object name; when no such child exists, only the size is
        // applied.
        if (auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = view->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int c = 1; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
    }
    static constexpr int kFileDialogWidth = 860, kFileDialogHeight = 520;
};

RealMessageSeam g_real;
// Atomic so that a double can be installed while another thread reads the seam; the seam object is
// never deleted here.
std::atomic<IMessageSeam*> g_seam{nullptr};

} // namespace

IMessageSeam& MessageSeam() {
    IMessageSeam* s = g_seam.load();
    return s ? *s : g_real;
}

void SetMessageSeam(IMessageSeam* seam) { g_seam.store(seam); }

namespace {
// The posted boxes; window's thread only.
struct PostedBoxQueue {
    struct Box {
        QString text;
        QString caption;
    };
    std::deque<Box> waiting;
    int more = 0;          // beyond the bound, counted in the last box
    bool showing = false;

    void Add(Box box) {
        // The box being shown counts against the bound: with kMaxPostedBoxes at 6 and one showing,
        // five may wait, and any further ones only raise more.
        if (int(waiting.size()) + (showing ? 1 : 0) < kMaxPostedBoxes) waiting.push_back(std::move(box));
        else ++more;
        // An Add during a box's modal loop only queues its box; the outer while loop below then
        // shows it.
        if (showing) return;   // the box shown now shows the next when it closes
        showing = true;
        // Each TxMessageBox blocks in a modal loop, during which queued posts run Add and lengthen
        // waiting; the loop keeps going until none are left.
        while (!waiting.empty()) {
            Box next = std::move(waiting.front());
            waiting.pop_front();
            // The count goes on whichever box is last to wait at that moment: with six standing
            // and three refused, the last of them shows "and 3 more" and more resets to 0.
            if (waiting.empty() && more > 0) {
                next.text += QStringLiteral("\n\nand %1 more").arg(more);
                more = 0;
            }
            TxMessageBox(next.text, next.caption, MB_OK);
        }
        showing = false;
    }
};

PostedBoxQueue& PostedBoxes() {
    static PostedBoxQueue queue;
    return queue;
}
} // namespace

void PostMessageBox(const QString& text, const QString& caption) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object nothing is queued, and the box is dropped.
    if (!app) return;   // no window to show it in
    // Always through the event queue: a box asked for inside another's wait joins the queue.
    QMetaObject::invokeMethod(
        app, [text, caption] { PostedBoxes().Add({text, caption}); }, Qt::QueuedConnection);
}

int PostedBoxesWaiting() {
    const PostedBoxQueue& q = PostedBoxes();
    // Counts the box being shown too, the same total that Add checks against the bound.
    return int(q.waiting.size()) + (q.showing ? 1 : 0);
}

int TxMessageBox(const QString& text, const QString& caption, unsigned type, QWidget* parent) {
    return MessageSeam().MessageBox(parent, text, caption, type);
}

QString TxGetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Open;
    r.caption = caption;
    r.directory = dir;
    r.filter = filter;
    const QStringList l = MessageSeam().ChooseFiles(parent, r);
    // Gives the first path of the list, or a null string for a cancelled dialog.
    return l.isEmpty() ? QString() : l.front();
}

QString TxGetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          const QString& defaultSuffix) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Save;
    r.caption = caption;
    r.directory = dir;
    r.filter = filter;
    r.defaultSuffix = defaultSuffix;
    const QStringList l = MessageSeam().ChooseFiles(parent, r);
    return l.isEmpty() ? QString() : l.front();
}

QString TxGetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Folder;
    r.caption = caption;
    r.directory = dir;
    const QStringList l = MessageSeam().ChooseFiles(parent, r);
    return l.isEmpty() ? QString() : l.front();
}

} // namespace platform
