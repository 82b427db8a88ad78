/*
 * Declares the adapter that lets code written against IBookmarkFileHost drive the open bookmark
 * files held by a CTabClassView. It keeps only a guarded pointer to the view, so it does not own
 * it, and its calls turn into empty answers once the view is gone.
 */
#pragma once
// The folder tree as the holder of the open bookmark files.

#include "shell/IBookmarkFileHost.h"

#include <QPointer>

class CTabClassView;

class CTreeFileHost : public IBookmarkFileHost {
public:
    // The view may be null; every operation then reports that nothing is open.
    explicit CTreeFileHost(CTabClassView* tree) : m_tree(tree) {}

    bool AddDBFile(const QString& path, const QString& table, const QString& idColumn, const QString& parentColumn,
                   const QString& nameColumn, const QString& flagColumn, long rootParentId) override;
    bool SaveFileAs(const QString& newPath) override;
    bool CloseCurFile() override;
    bool HasSelectedItem() const override;
    bool IsConnectionOpen() const override;
    bool IsFileOpen(const QString& path) const override;
    int OpenFileCount() const override;
    QString CurFilePath() const override;
    QString LastError() const override;

    // Null once the view has been destroyed.
    CTabClassView* Tree() const { return m_tree.data(); }

private:
    // QPointer resets itself to null when the view is deleted.
    QPointer<CTabClassView> m_tree;
};
