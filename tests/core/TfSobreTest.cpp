/*
 * Checks the about dialog: the version and database engine it shows, and the links it opens when
 * clicked. The dialog reads global settings, so these are set before each one is built. A receiver
 * registered with QDesktopServices collects the URLs, so no browser or mail program is started.
 */
#include "core/ui/TfSobre.h"
#include "core/Globais.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Takes the URLs that QDesktopServices hands to it.
class ReceptorUrl : public QObject
{
    Q_OBJECT
public:
    ReceptorUrl()
    {
        // The handler is registered for the whole process, and Qt calls it by name, so "abre" must
        // match a slot of this class.
        for (const char* esquema : {"http", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), this, "abre");
    }
    // Qt would otherwise keep calling an object that no longer exists.
    ~ReceptorUrl() override
    {
        for (const char* esquema : {"http", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
    }
    QList<QUrl> abertas;

public Q_SLOTS:
    void abre(const QUrl& url) { abertas << url; }
};

} // namespace

TEST(TfSobre, MostraVersaoEMotorELinksAbremSiteEMensagem)
{
    Globais::VersaoSistema = QStringLiteral("1.2.3.4");
    const struct
    {
        int tipo;
        const char* banco;
    } casos[] = {
        {TiposBanco::MySQL, "MYSQL"}, {TiposBanco::SqlServer, "SQL SERVER"}, {TiposBanco::Oracle, "ORACLE"}};
    for (const auto& caso : casos) {
        Globais::TipoBanco = caso.tipo;
        TfSobre sobre;
        EXPECT_EQ(sobre.windowTitle(), QStringLiteral("Sobre"));
        EXPECT_EQ(sobre.lbVersao->text(), QStringLiteral("Versão 1.2.3.4"));
        EXPECT_EQ(sobre.lbBanco->text(), QString::fromLatin1(caso.banco));
    }
    // The engine is a global, so the loop's last value would carry over into later tests.
    Globais::TipoBanco = TiposBanco::MySQL;

    ReceptorUrl receptor;
    TfSobre sobre;
    sobre.show();
    EXPECT_EQ(sobre.lbSite->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(sobre.lbSite, Qt::LeftButton, {}, sobre.lbSite->rect().center());
    QTest::mouseClick(sobre.lbEmail, Qt::LeftButton, {}, sobre.lbEmail->rect().center());
    // Stops here if a click opened nothing, since the lines below read both positions.
    ASSERT_EQ(receptor.abertas.size(), 2);
    EXPECT_EQ(receptor.abertas.at(0), QUrl(SiteProduto));
    const QUrl email = receptor.abertas.at(1);
    EXPECT_EQ(email.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(email.path(), EmailSuporte);
    EXPECT_EQ(QUrlQuery(email).queryItemValue(QStringLiteral("subject")), QStringLiteral("Contato"));
}

#include "TfSobreTest.moc"
