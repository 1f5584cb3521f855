#include "TestSupport.h"
#include "core/DataFolder.h"
#include "core/Schema.h"
#include "core/Startup.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace plenara::test {

Answer ScriptedPrompter::ask(const QString& text, Buttons buttons, Icon icon)
{
    shown.append({text, buttons, icon});
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::YesNoCancel: return Answer::Cancel;
    case Buttons::OkCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

QString ScriptedPrompter::chooseFile(const QString&, const QString&, const QString&, bool)
{
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

DataRoot::DataRoot()
{
    ResetAppState();
    qputenv("PLENARA_DATA_ROOT", m_dir.path().toUtf8());
    app().DataFolder = DataFolderPath();
    QDir().mkpath(app().DataFolder);
    app().prompter = &prompter;
}

DataRoot::~DataRoot()
{
    ReleaseInstanceLock();
    ResetAppState();
}

void DataRoot::openAll()
{
    struct F { Db* db; DbFile file; };
    const F files[] = {{&app().DuctConvDB, DbFile::Conv}, {&app().JobDB, DbFile::Job}, {&app().NamesDB, DbFile::Names},
                       {&app().SettingsDB, DbFile::Settings}, {&app().FittingDB, DbFile::Fitting}};
    for (const F& f : files) {
        f.db->open(file(DbFileName(f.file)), false);
        CreateSchema(*f.db, f.file);
    }
}

double Huebscher(int a, int b)
{
    return std::round(1.30 * std::pow(a * b, 0.625) / std::pow(a + b, 0.25) * 10) / 10;
}

void InsertConversionRow(int width, int filledColumns)
{
    QStringList names{QStringLiteral("width")}, marks{QStringLiteral("?")};
    QVariantList binds{width};
    for (int h = 1; h <= DiaconvColumns; ++h) {
        names << QStringLiteral("h%1").arg(h);
        marks << QStringLiteral("?");
        binds << (h > filledColumns ? QVariant() : QVariant(Huebscher(width, h)));
    }
    app().DuctConvDB.exec(QStringLiteral("INSERT INTO diaconv (%1) VALUES (%2)")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          binds);
}

QString ErrorLogText()
{
    QFile f(app().DataFolder + QStringLiteral("/error.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace plenara::test
