#include "service/CotaEnderecos.h"

#include <QMutexLocker>

CotaEnderecos::Vaga::Vaga(Vaga&& outra) noexcept
    : cota_(std::exchange(outra.cota_, nullptr)), endereco_(std::move(outra.endereco_))
{
}

CotaEnderecos::Vaga& CotaEnderecos::Vaga::operator=(Vaga&& outra) noexcept
{
    if (this != &outra) {
        libera();
        cota_ = std::exchange(outra.cota_, nullptr);
        endereco_ = std::move(outra.endereco_);
    }
    return *this;
}

void CotaEnderecos::Vaga::libera()
{
    if (CotaEnderecos* cota = std::exchange(cota_, nullptr))
        cota->sai(endereco_);
}

QString TextoEndereco(const QHostAddress& endereco)
{
    bool ipv4 = false;
    const quint32 v4 = endereco.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : endereco.toString();
}

CotaEnderecos::Vaga CotaEnderecos::entra(const QHostAddress& par)
{
    const QString chave = TextoEndereco(par);
    QMutexLocker tranca(&tranca_);
    int& ocupadas = ocupadas_[chave];
    if (ocupadas >= porEndereco_) {
        if (ocupadas == 0)
            ocupadas_.remove(chave);
        return {};
    }
    ++ocupadas;
    return Vaga(this, chave);
}

int CotaEnderecos::ocupadas(const QHostAddress& par) const
{
    QMutexLocker tranca(&tranca_);
    return ocupadas_.value(TextoEndereco(par));
}

void CotaEnderecos::sai(const QString& endereco)
{
    QMutexLocker tranca(&tranca_);
    const auto it = ocupadas_.find(endereco);
    if (it != ocupadas_.end() && --it.value() <= 0)
        ocupadas_.erase(it);
}
