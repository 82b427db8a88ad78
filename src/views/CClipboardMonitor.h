#pragma once
// The clipboard monitor of the folder tree: while any open bookmark file has
// its monitor switch on, every text another program copies whose first line
// begins with "http://" becomes a bookmark in the monitor folder of each such
// file. Read-only files, files whose modification password has not been
// given since they were opened, and files whose monitor folder is gone are
// left alone.

#include <QObject>
#include <QStringList>

class CKVDBTreeView;

class CClipboardMonitor : public QObject {
    Q_OBJECT
public:
    explicit CClipboardMonitor(CKVDBTreeView& tree, QObject* parent = nullptr);
    ~CClipboardMonitor() override;

    // Listens to the clipboard while any open file has its switch on.
    void Update();
    bool IsListening() const { return m_bListening; }

    // The address of a clipboard text: its first line when that begins with
    // "http://" (any case), else "".
    static QString AddressOf(const QString& text);

    // One clipboard change: takes the address and captures it.
    void OnDrawClipboard();
    // Adds the address to every open file that takes captures; the number of
    // files it was added to.
    int Capture(const QString& address);
    // Adds one bookmark to the current file's folder and counts the change;
    // "Failed to add new URL!" when it cannot.
    static bool AddUrl(const QString& name, const QString& address, long folderId);

private:
    bool AnyFileMonitored() const;
    bool TakesCaptures(int fileIndex);
    void Drain();

    CKVDBTreeView& m_tree;
    bool m_bListening = false;
    bool m_bCapturing = false;
    QStringList m_pending;   // addresses that arrived while a capture, a load or a task held the files
};
