#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The process's local time zone set to `zona` (TZ) while the object lives; the former
// setting comes back afterwards.
class FusoHorarioTeste
{
public:
    explicit FusoHorarioTeste(const char* zona)
        : definido_(qEnvironmentVariableIsSet("TZ")), anterior_(qgetenv("TZ"))
    {
        qputenv("TZ", zona);
        tzset();
    }
    ~FusoHorarioTeste()
    {
        if (definido_)
            qputenv("TZ", anterior_);
        else
            qunsetenv("TZ");
        tzset();
    }
    FusoHorarioTeste(const FusoHorarioTeste&) = delete;
    FusoHorarioTeste& operator=(const FusoHorarioTeste&) = delete;

private:
    bool definido_;
    QByteArray anterior_;
};

// Midnight of 4 November 2018 does not exist in America/Sao_Paulo: daylight saving
// started then, the clocks going from 00:00 to 01:00.
inline constexpr const char* ZonaComHorarioDeVerao = "America/Sao_Paulo";
