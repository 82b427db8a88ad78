#pragma once
// The tips file of the tip of the day: one tip a line, read one at a time,
// the reading position and the file's time kept in the settings (section
// Tip) so the next start shows the next tip, and a changed file starts over.

#include <QFile>
#include <QString>

#include <functional>

namespace shell {

class CTipReader {
public:
    static constexpr int kMaxLine = 999;
    static constexpr const char* kNoFile = "The file dose not exist in the prescribed directory!";
    static constexpr const char* kTrouble = "Trouble reading the tips file";

    // Opens the file (path, or tips.txt of the program when it is empty or
    // missing) and reads the first tip.
    explicit CTipReader(const QString& path = QString());
    // Writes the position to Tip\FilePos when the file is open.
    ~CTipReader();
    CTipReader(const CTipReader&) = delete;
    CTipReader& operator=(const CTipReader&) = delete;

    bool IsOpen() const { return m_file.isOpen(); }
    QString FilePath() const { return m_file.fileName(); }
    // The tip shown (its line end included), or the no-file text.
    QString Tip() const { return m_tip; }
    // Reads the next tip line into Tip(); wraps at the end of the file and
    // stops after one full pass without a tip line.
    bool ReadNextTip();
    // Writes Tip\FilePos and closes the file.
    void Close();
    qint64 Position() const { return m_file.isOpen() ? m_file.pos() : -1; }

    // The tips file of the program.
    static QString DefaultPath();
    // The file's modification time as the C library's time text.
    static QString TimeText(const QString& path);
    // Where "Trouble reading the tips file" goes; tests may catch it.
    static void SetTroubleReporter(std::function<void()> report);

private:
    bool readLine(QByteArray& line);
    void trouble();

    QFile m_file;
    QString m_tip;
};

} // namespace shell
