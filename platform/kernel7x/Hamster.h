#pragma once

#include <QByteArray>
#include <QString>

// Template conversion of the 7X clock component.
class Hamster
{
public:
    virtual ~Hamster() = default;

    // Turns a template of another family (its bytes) into the 7X form for the employee
    // of that matricula.
    virtual bool ConverteDigital(const QByteArray& digital, const QString& matricula,
                                 QByteArray& convertida) = 0;
};
