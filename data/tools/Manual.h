#pragma once
// The user manual: Markdown text laid out by Qt and written as a PDF.
#include <QString>

namespace refbuild {

// Writes the manual of the Markdown file as a PDF of US Letter pages, numbered;
// the file is put in place only when it is complete. Throws on failure.
void WriteManual(const QString& markdownPath, const QString& pdfPath);

} // namespace refbuild
