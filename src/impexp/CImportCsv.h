#pragma once
// Reads CSV text into the target folder: one bookmark per record, its
// fields going into the chosen columns in order (extra fields are ignored,
// missing ones leave their columns unset). Only those columns are set. The
// import needs a folder to go into; a file with NUL characters is no text
// and adds nothing.

#include "impexp/CTextImportTask.h"

#include <QStringList>

class CImportCsv : public CTextImportTask {
public:
    void SetFields(const QStringList& columns);
    QStringList Fields() const { return m_fields; }

protected:
    void Parse(const QString& text, CImportRowWriter& sink) override;
    // Line ends stay as they are: a quoted value keeps its CR LF.
    QString Decode(const QByteArray& bytes, bool* cutEnd) const override;
    QString ItemsName() const override { return QStringLiteral("bookmark lines"); }
    QString FailureText(const CImportRowWriter& sink) const override;
    QString Refusal() const override;

private:
    QStringList m_fields;
    long m_nRecords = 0;
};
