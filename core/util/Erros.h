#pragma once

#include <QString>
#include <stdexcept>

// An error raised by a routine, carrying the text shown to the operator.
class ErroSistema : public std::runtime_error
{
public:
    explicit ErroSistema(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
    {
    }
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

// A file that could not be read or written; the text names the file.
class ErroArquivo : public ErroSistema
{
public:
    using ErroSistema::ErroSistema;
};
