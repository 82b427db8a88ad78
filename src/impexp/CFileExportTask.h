#pragma once
// An export into one text file: Run creates the file, lets WriteTo fill it
// and reports a file that could not be created or written. Text goes out as
// UTF-8 with CR LF line ends.

#include "impexp/CImpExpTask.h"

#include <QByteArray>

class QIODevice;
namespace platform {
class CCheckedFileDevice;
}

class CFileExportTask : public CImpExpTask {
public:
    bool Run() override;
    // Writes the target into an open device: the body of Run.
    virtual bool WriteTo(QIODevice& out) = 0;

    // Writes text as UTF-8 with every line end CR LF, and remembers a failed write.
    class TextOut {
    public:
        explicit TextOut(QIODevice& out) : m_out(out) {}
        void Put(const QString& text);
        // Writes text as UTF-8 with its line ends as they stand.
        void PutExact(const QString& text);
        bool Failed() const { return m_failed; }

    private:
        void PutBytes(const QByteArray& bytes);

        QIODevice& m_out;
        bool m_failed = false;
    };

protected:
    // Names the file and, when the system gave one, the reason.
    QString WriteError() const;

private:
    platform::CCheckedFileDevice* m_pOut = nullptr;
};
