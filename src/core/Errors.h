#pragma once
// Failures travel as exceptions inside the program and are trapped at the
// procedure that owns them (see Trap.h); no exception ever leaves a slot.
#include <QString>
#include <exception>
#include <string>

namespace plenara {

class PlenaraError : public std::exception {
public:
    PlenaraError(int number, QString description, QString source = QStringLiteral("Plenara"))
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(m_description.toStdString()) {}
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

// Error numbers used by the program's own failures.
namespace err {
constexpr int Overflow = 6;
constexpr int InvalidUseOfNull = 94;
constexpr int TypeMismatch = 13;
constexpr int MalformedJob = 513;
constexpr int Database = 3000;       // a database statement failed
constexpr int NoNodeNumber = 3001;   // the job has no free node number left
constexpr int Cancelled = 3002;
constexpr int NoDuctWidth = 3003;    // the conversion table gives a sized duct no width
}

} // namespace plenara
