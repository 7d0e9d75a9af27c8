/*
 * Supplies one filled SConfiguracao as the common starting point of the settings tests. Its values
 * are repeated in the expectations and in the reference file config.CF7, so a change here has to
 * be made there too. Fields not assigned here keep whatever SConfiguracao gives them by default.
 */
#pragma once

#include "platform/kernel7x/Kernel7xTipos.h"

// A record of settings whose fields hold distinct values, as a clock sends them.
inline SConfiguracao ConfiguracaoExemplo()
{
    SConfiguracao c;
    c.versao = QStringLiteral("2.1.7");
    c.placa = 2;
    c.expansao = true;
    c.modocom = 2;
    c.teclado = 5;
    c.rele1 = 1, c.rele2 = 6, c.rele3 = 5, c.rele4 = 3, c.rele5 = 4;
    c.estado1 = 1, c.estado2 = 0, c.estado3 = 1, c.estado4 = 0, c.estado5 = 1;
    // 255 is the highest value sent for these fields; 256 is refused.
    c.temporele1 = 3, c.temporele2 = 255, c.temporele3 = 0, c.temporele4 = 12, c.temporele5 = 7;
    c.leitor1 = 1, c.leitor2 = 7, c.leitor3 = 6;
    c.padraod = true;
    c.letras = false;
    c.padraolivre = true;
    c.digitosautomaticos = true;
    c.ocultardigitos = true;
    c.digitos = 14;
    c.revista = 1;
    c.porcentagemrevista = 100;
    c.senhaajustes = true;
    // Five characters fill the column; a sixth makes Recebidas throw.
    c.senha = QStringLiteral("12345");
    c.ctrlacesso = 2;
    c.gravacaoreg = 1;
    c.ativarmaster = true;
    c.sinaliza = false;
    c.catraca = true;
    c.modocatracainvertida = true;
    c.catracaduploacionamento = false;
    c.trataperiodo = true;
    c.verificardigitaisonline = true;
    c.funcoesespecificas = false;
    c.biometriaamboslados = true;
    c.habilitarvisitantes = true;
    c.autoonbiometrico = 2;
    c.bloquear1n = true;
    c.leitorasnaoverificamdigital = true;
    c.antipassback = true;
    c.modoentradasaida = false;
    c.tempobloqueio = 45;
    return c;
}
