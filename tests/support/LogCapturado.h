#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

// While alive, the messages of the logging category `categoria` are kept (and not
// printed); the others go on as before. One at a time.
class LogCapturado
{
public:
    explicit LogCapturado(const char* categoria) : categoria_(categoria)
    {
        atual_ = this;
        anterior_ = qInstallMessageHandler(&LogCapturado::trata);
    }
    ~LogCapturado()
    {
        qInstallMessageHandler(anterior_);
        atual_ = nullptr;
    }
    LogCapturado(const LogCapturado&) = delete;
    LogCapturado& operator=(const LogCapturado&) = delete;

    const QStringList& mensagens() const { return mensagens_; }

private:
    static void trata(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem)
    {
        if (atual_ && contexto.category && std::strcmp(contexto.category, atual_->categoria_) == 0) {
            atual_->mensagens_ << mensagem;
            return;
        }
        if (atual_ && atual_->anterior_)
            atual_->anterior_(tipo, contexto, mensagem);
    }

    static inline LogCapturado* atual_ = nullptr;
    const char* categoria_;
    QtMessageHandler anterior_ = nullptr;
    QStringList mensagens_;
};
