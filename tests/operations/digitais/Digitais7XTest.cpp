#include "operations/digitais/Digitais7X.h"

#include "core/Globais.h"
#include "platform/kernel7x/Digital7x.h"
#include "platform/kernel7x/HamsterSimulado.h"
#include "platform/kernel7x/Kernel7xSimulado.h"
#include "tests/operations/colaboradores/ColaboradoresREPTeste.h"

#include <QFile>

namespace {

QByteArray Bytes(char c)
{
    return QByteArray(384, c);
}

// A 7X clock registered in the simulated Kernel; BRUNO (matricula 2) is in the clock.
class Digitais7XTest : public ColaboradoresREPTeste
{
protected:
    void SetUp() override
    {
        ColaboradoresREPTeste::SetUp();
        SComConfig conexao;
        conexao.tipoConexao = SComConfig::TcpIp;
        conexao.tcpip = {QStringLiteral("10.0.0.17"), 3000};
        ASSERT_TRUE(kernel.RegistraEquipamento(conexao, indice));
        relogio = kernel.relogio(indice);
    }

    void digital(const QString& nome, const QString& familia, const QByteArray& texto, int dedo)
    {
        insere(QStringLiteral("insert into tbdigitais (digital, idcolaborador, tipoequipamento, dedo) values "
                              "(:pd, :pi, :pm, :pdedo)"),
               {{QStringLiteral("pd"), texto},
                {QStringLiteral("pi"), ids.value(nome)},
                {QStringLiteral("pm"), familia},
                {QStringLiteral("pdedo"), dedo}});
    }

    // The clock's templates as "owner:finger:first byte".
    QStringList noRelogio() const
    {
        QStringList r;
        for (const DigitalRelogio7x& d : relogio->digitais)
            r << QStringLiteral("%1:%2:%3").arg(d.dono).arg(d.dedo).arg(QChar::fromLatin1(d.corpo.at(0)));
        return r;
    }

    Kernel7xSimulado kernel;
    HamsterSimulado hamster;
    int indice = -1;
    Relogio7xSimulado* relogio = nullptr;
};

// Fingers 1 and 2 of one employee: the clock holding the first finger has all of that
// employee's templates cleared once, before the first send; the "PRISMA" template is decoded
// and converted, the "7X" one sent as stored.
TEST_F(Digitais7XTest, EnviaLimpaUmaVezEConvertePrisma)
{
    relogio->gravaDigital(2, 0, Bytes('z'));
    relogio->gravaDigital(2, 5, Bytes('y'));
    relogio->gravaDigital(9, 0, Bytes('k')); // another owner stays
    digital(QStringLiteral("BRUNO"), QStringLiteral("PRISMA"), Bytes('a').toHex(), 1);
    digital(QStringLiteral("BRUNO"), QStringLiteral("7X"), digital7x::Monta(2, Bytes('b')), 2);
    posiciona(idRelogio);
    QList<LinhaDigital> banco = DigitaisBanco(*dm, RelogioDigitaisDe(*dm->tbColetor), false);
    ASSERT_EQ(banco.size(), 2);
    for (LinhaDigital& l : banco)
        l.marcado = true;
    Digitais7X digitais(*dm, kernel, hamster);
    digitais.Envia(indice, banco);

    EXPECT_EQ(kernel.chamadas().count(QStringLiteral("ExcluiDigital(%1)").arg(indice)), 1);
    EXPECT_EQ(noRelogio(), (QStringList{QStringLiteral("9:0:k"), QStringLiteral("2:0:a"), QStringLiteral("2:1:b")}));
    for (const LinhaDigital& l : banco)
        EXPECT_EQ(l.imagem, ImagemDigital::Feito);
}

// A read of a 388-byte clock text stores its 384 template bytes as 768 hexadecimal digits
// under the row's finger; a user id no employee has gets nothing stored and a failed row.
TEST_F(Digitais7XTest, LeituraGuarda768DigitosENaoCadastradoFalha)
{
    relogio->gravaDigital(2, 1, Bytes('\xab'));
    relogio->gravaDigital(777, 0, Bytes('c'));
    Digitais7X digitais(*dm, kernel, hamster);
    QList<LinhaDigital> equipamento = digitais.ListaEquipamento(indice);
    ASSERT_EQ(equipamento.size(), 2);
    EXPECT_EQ(equipamento[0].nome + u'|' + equipamento[0].dedo, QStringLiteral("2|2"));
    QFile lista(Globais::PastaSistema + QStringLiteral("LISTADIGITAIS.TXT"));
    ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
    EXPECT_EQ(lista.readAll(), QByteArray("2\n777\n"));
    for (LinhaDigital& l : equipamento)
        l.marcado = true;
    ASSERT_TRUE(digitais.Recebe(indice, idRelogio, equipamento));

    EXPECT_EQ(banco().linhas(QStringLiteral("select concat(tipoequipamento, ':', dedo, ':', digital) from tbdigitais")),
              QStringList{QStringLiteral("PRISMA:2:") + QString::fromLatin1(Bytes('\xab').toHex().toUpper())});
    EXPECT_EQ(equipamento[0].imagem, ImagemDigital::Feito);
    EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Falhou);
    EXPECT_TRUE(equipamento[1].status.contains(QStringLiteral("não cadastrado")));
}

// Deleting user 123 reaches the clock as the owner of "00000000000000000123": his
// templates go, another owner's stay.
TEST_F(Digitais7XTest, ExcluiPeloIdentificadorDoUsuario)
{
    relogio->gravaDigital(123, 0, Bytes('a'));
    relogio->gravaDigital(123, 3, Bytes('b'));
    relogio->gravaDigital(124, 0, Bytes('c'));
    Digitais7X digitais(*dm, kernel, hamster);
    QList<LinhaDigital> equipamento = digitais.ListaEquipamento(indice);
    ASSERT_EQ(equipamento.size(), 3);
    equipamento[0].marcado = true;
    digitais.Exclui(indice, equipamento);
    EXPECT_EQ(noRelogio(), QStringList{QStringLiteral("124:0:c")});
    EXPECT_EQ(equipamento[0].imagem, ImagemDigital::Feito);
    EXPECT_EQ(equipamento[1].imagem, ImagemDigital::Ocioso);
}

} // namespace

TEST(LigacaoDigital7X, PrefixoPorTipoDeLigacao)
{
    SComConfig c;
    c.serial.porta = QStringLiteral("COM3");
    c.tcpip = {QStringLiteral("10.0.0.7"), 3000};
    c.modem = {QStringLiteral("1133334444"), QStringLiteral("COM4")};
    const struct
    {
        int tipo;
        const char* texto;
    } casos[] = {
        {SComConfig::Serial232, "RS232: COM3"},
        {SComConfig::TcpIp, "TCP/IP: 10.0.0.7:3000"},
        {SComConfig::Usb, ""},
        {SComConfig::Modem, "MODEM: COM4 - 1133334444"},
        {SComConfig::Serial485, "RS485: COM3"},
    };
    for (const auto& caso : casos) {
        c.tipoConexao = caso.tipo;
        EXPECT_EQ(LigacaoDigital7X(c), QString::fromUtf8(caso.texto)) << caso.tipo;
    }
}
