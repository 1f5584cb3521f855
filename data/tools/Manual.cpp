/*
 * Lays out the Markdown manual with QTextDocument in a fixed font and prints it through QPdfWriter
 * to a ".new" file beside the target. The target is replaced only after that file has content, so
 * a write that produces nothing leaves the earlier PDF untouched.
 */
#include "Manual.h"

#include "Csv.h" // DataError

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace refbuild {

void WriteManual(const QString& markdownPath, const QString& pdfPath)
{
    QFile in(markdownPath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DataError(QStringLiteral("cannot read %1").arg(markdownPath).toStdString());
    QTextDocument doc;
    // A font the set-up installs, so that every build lays the pages out alike.
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc.setMarkdown(QString::fromUtf8(in.readAll()));

    const QString tmp = pdfPath + QStringLiteral(".new");
    QFile::remove(tmp);
    {
        QPdfWriter pdf(tmp);
        pdf.setTitle(QStringLiteral("Plenara User Manual"));
        pdf.setCreator(QStringLiteral("Plenara"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        doc.print(&pdf);
    }
    // print reports no error, so an empty output file is the only failure test here.
    if (QFile(tmp).size() == 0)
        throw DataError(QStringLiteral("cannot write %1").arg(tmp).toStdString());
    // QFile::rename does not overwrite an existing file, so the old PDF is removed first.
    QFile::remove(pdfPath);
    if (!QFile::rename(tmp, pdfPath))
        throw DataError(QStringLiteral("cannot move %1 into place").arg(pdfPath).toStdString());
}

} // namespace refbuild
